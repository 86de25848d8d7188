#pragma once
// Types a label's text back into it one character at a time. At start it
// takes the text the scene put into the label on its object and empties the
// label; `StartTyping` (at once with `startOnAwake`) then appends one
// character every `typeSpeed` scaled seconds after `startDelay`, playing the
// key sound of the object's audio source for each, at a volume that varies
// within 1 +- `volumeVariation` from the second character on.
//
// Characters are whole code points of the UTF-8 text (one 16-bit unit each
// for every character outside the rare supplementary planes).

#include <string>

#include "engine/engine.h"

namespace eng {
class Text;
class AudioSource;
}  // namespace eng

class TextTyper : public eng::ScriptComponent {
 public:
  // The first typer that started while none was recorded; never cleared.
  static inline eng::Ref<TextTyper> ins;

  void started() override;

  // Schedules the repeating "Type" call; logs "<name> : Is already typing!"
  // instead while characters are being typed.
  void StartTyping();
  // Stops and rewinds to the first character; the label keeps what it shows.
  void StopTyping();
  bool IsTyping() const { return typing; }

  static void bind(eng::ClassBinder<TextTyper>& b);

 private:
  void Type();
  void RandomiseVolume();

  float typeSpeed = 0;
  float startDelay = 0;
  float volumeVariation = 0;
  bool startOnAwake = false;
  int32_t counter = 0;
  std::string textToType;
  bool typing = false;
  eng::Ref<eng::Text> textComp;
  eng::Ref<eng::AudioSource> audioComp;
};
