#pragma once
// The fighter chosen for the fighting scene, handed across scene loads.
// Process-wide; never stored; a restart of the app empties it.

#include <memory>
#include <string>

#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"

namespace brawler {

class GlobalPlayerData : public eng::Component {
 public:
  static inline std::shared_ptr<const eng::ObjectTemplate> Player1Prefab;
  static inline std::shared_ptr<const eng::Texture> PlayerHUDPortrait;
  static inline std::string playername;

  static void bind(eng::ClassBinder<GlobalPlayerData>& b) {
    b.staticField("Player1Prefab", &Player1Prefab)
        .staticField("PlayerHUDPortrait", &PlayerHUDPortrait)
        .staticField("playername", &playername);
  }
};

}  // namespace brawler
