#pragma once
// Where the player enters the fight: when created it places the chosen
// fighter (GlobalPlayerData.Player1Prefab) at its own position, else its own
// `defaultPlayerPrefab`, else it only logs a line.

#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace brawler {

class PlayerSpawn : public eng::ScriptComponent {
 public:
  std::shared_ptr<const eng::ObjectTemplate> defaultPlayerPrefab;
  // The player created here.
  eng::Ref<eng::SceneObject> player;

  void created() override;

  static void bind(eng::ClassBinder<PlayerSpawn>& b) {
    b.field("defaultPlayerPrefab", &PlayerSpawn::defaultPlayerPrefab).field("player", &PlayerSpawn::player);
  }
};

// Shows the frame rate on its label, refreshed twice a second, when the
// settings ask for it; otherwise the label is turned off.
class FPSCounter : public eng::ScriptComponent {
 public:
  eng::Ref<eng::Text> label;
  float updateInterval = 0.5f;

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<FPSCounter>& b);

 private:
  bool show_ = false;
  int frames_ = 0;
  float elapsed_ = 0;
};

}  // namespace brawler
