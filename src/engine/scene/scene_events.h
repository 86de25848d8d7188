#pragma once
// Scene events: operations a scene calls when it starts, written as button
// bindings ("adsmanager RequestBanner", "LevelSelection LevelFun 3"; see
// bindings.h). They run in order in the component's `started`, so in the
// first frame of the scene, after the `started` of the components attached
// before it. Bad bindings are reported when the object is created, with the
// object's path, and skipped; the others still run.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/bindings.h"

namespace eng {

class SceneEvents : public Component {
 public:
  std::vector<std::string> onStarted;

  void created() override { parse(); }
  void started() override;

  static void bind(ClassBinder<SceneEvents>& b) { b.field("onStarted", &SceneEvents::onStarted); }

 private:
  void parse();
  void report(size_t index, const std::string& text, const std::string& why) const;

  std::vector<Binding> parsed_;
  std::vector<std::string> parsedFrom_;
  bool parsedOnce_ = false;
};

}  // namespace eng
