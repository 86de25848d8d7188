#pragma once
// Small null-tolerant steps the driving components share: a scene reference
// that is unset (or whose object was removed) is skipped, as missing scene
// data is everywhere in the driving mode.

#include <string>

#include "driving/audio_script.h"
#include "engine/engine.h"
#include "engine/ui/text.h"

namespace driving {

inline void setActive(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

inline bool activeInHierarchy(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }

inline void setText(const eng::Ref<eng::Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}

// The sound board's button click, when the scene has a board.
inline void buttonSound() {
  if (AudioScript* a = AudioScript::Instance()) a->ButtonSound();
}

}  // namespace driving
