/*
 * Replays a label's text through a repeating call named "Type". `started` moves the text out of
 * the label, `StartTyping` schedules the call, and each call appends the code point at `counter`
 * and moves it on. The repetition ends when the text runs out or `StopTyping` cancels it, so the
 * name used for scheduling and cancelling must stay the same.
 */
#include "effects/text_typer.h"

#include "engine/audio/audio.h"
#include "engine/ui/ui.h"

namespace {

// Byte offsets of the code points of a UTF-8 text; a stray byte counts as
// one character so that nothing is skipped.
std::vector<size_t> characterStarts(const std::string& s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size();) {
    out.push_back(i);
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the text is stepped bytewise, so no offset passes the
    // end.
    if (i + len > s.size()) len = 1;
    i += len;
  }
  return out;
}

}  // namespace

void TextTyper::started() {
  if (!ins) ins = this;
  textComp = object().getComponent<eng::Text>();
  audioComp = object().getComponent<eng::AudioSource>();
  counter = 0;
  if (eng::Text* label = textComp.get()) {
    // Take the text before emptying the label; `Type` reads only this copy.
    textToType = label->text;
    label->text = "";
  }
  if (startOnAwake) StartTyping();
}

void TextTyper::StartTyping() {
  if (typing) {
    eng::logInfo(object().name() + " : Is already typing!");
    return;
  }
  scheduleCall("Type", startDelay, typeSpeed);
}

void TextTyper::StopTyping() {
  typing = false;
  counter = 0;
  cancelCalls("Type");
}

void TextTyper::Type() {
  const std::vector<size_t> starts = characterStarts(textToType);
  // Nothing (left) to type: an empty label, or a text typed to its end
  // and started again without a stop.
  if (counter < 0 || static_cast<size_t>(counter) >= starts.size()) {
    typing = false;
    cancelCalls("Type");
    return;
  }
  typing = true;
  const size_t at = starts[static_cast<size_t>(counter)];
  // The last character has no following start, so it runs to the end of the text: "aé" has starts
  // 0 and 1 and size 3, giving bytes 1 to 3.
  const size_t end =
      static_cast<size_t>(counter) + 1 < starts.size() ? starts[static_cast<size_t>(counter) + 1] : textToType.size();
  if (eng::Text* label = textComp.get()) label->text += textToType.substr(at, end - at);
  if (eng::AudioSource* source = audioComp.get()) source->play();
  counter += 1;
  RandomiseVolume();
  // Finishing with the last character makes `IsTyping` false at once, not one interval later.
  // `counter` stays at the end until `StopTyping` rewinds it.
  if (static_cast<size_t>(counter) == starts.size()) {
    typing = false;
    cancelCalls("Type");
  }
}

void TextTyper::RandomiseVolume() {
  // A variation of 0.1 draws from 0.9 to 1.1; `setVolume` then limits the result to 1.
  const float v = eng::random().range(1 - volumeVariation, 1 + volumeVariation);
  if (eng::AudioSource* source = audioComp.get()) source->setVolume(v);
}

void TextTyper::bind(eng::ClassBinder<TextTyper>& b) {
  b.staticField("ins", &TextTyper::ins)
      .privateField("typeSpeed", &TextTyper::typeSpeed)
      .privateField("startDelay", &TextTyper::startDelay)
      .privateField("volumeVariation", &TextTyper::volumeVariation)
      .privateField("startOnAwake", &TextTyper::startOnAwake)
      .privateField("counter", &TextTyper::counter)
      .privateField("textToType", &TextTyper::textToType)
      .privateField("typing", &TextTyper::typing)
      .privateField("textComp", &TextTyper::textComp)
      .privateField("audioComp", &TextTyper::audioComp)
      .op("StartTyping", &TextTyper::StartTyping)
      .op("StopTyping", &TextTyper::StopTyping)
      .op("IsTyping", &TextTyper::IsTyping)
      .op("Type", &TextTyper::Type);
}
