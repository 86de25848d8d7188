/*
 * Turns the strings of onStarted into bindings and calls them in order on the owning object.
 * Parsing happens at creation, and started repeats it only if the list has changed since. An entry
 * that fails to parse keeps a null op, which the call loop skips.
 */
#include "engine/scene/scene_events.h"

#include "engine/core/log.h"
#include "engine/core/report.h"

namespace eng {

void SceneEvents::report(size_t index, const std::string& text, const std::string& why) const {
  eng::report({.module = "SceneEvents",
               .place = object().path(),
               .message = "event " + std::to_string(index + 1) + " \"" + text + "\": " + why});
}

void SceneEvents::parse() {
  if (parsedOnce_ && parsedFrom_ == onStarted) return;
  parsed_.assign(onStarted.size(), Binding{});
  for (size_t i = 0; i < onStarted.size(); ++i) {
    std::string err;
    if (!parseBinding(onStarted[i], parsed_[i], err)) {
      report(i, onStarted[i], err);
      parsed_[i].op = nullptr;
    }
  }
  parsedFrom_ = onStarted;
  parsedOnce_ = true;
}

void SceneEvents::started() {
  parse();
  // Copied: an event may change the list or remove this object.
  const std::vector<Binding> events = parsed_;
  // Tested before each call and each report, since an event may destroy this component and the
  // members that report reads.
  Ref<Component> self(this);
  SceneObject& owner = object();
  for (size_t i = 0; i < events.size() && self; ++i) {
    if (!events[i].op) continue;
    std::string err;
    const bool called = callBinding(events[i], owner, err);
    if (!called && self) report(i, events[i].text, err);
  }
}

}  // namespace eng
