/*
 * Turns pointer events into colour changes and sounds. Entering and leaving start a fade routine,
 * while pressing and releasing set the colour at once. Without a renderer or an audio source the
 * matching part does nothing.
 */
#include "effects/button_behaviour.h"

#include "engine/audio/audio.h"
#include "engine/render/render.h"

namespace {
eng::Rgba colourOf(const eng::SceneObject& o) {
  auto* r = o.getComponent<eng::Renderer>();
  return r ? r->color() : eng::Rgba::white();
}
}  // namespace

// Records the resting colour that later "Off" fades return to, so it must run before anything
// recolours the button.
void ButtonBehaviour::started() { offState = colourOf(object()); }

void ButtonBehaviour::setColour(eng::Rgba c) {
  if (auto* r = object().getComponent<eng::Renderer>()) r->setColor(c);
}

void ButtonBehaviour::play(const std::shared_ptr<const eng::AudioClip>& clip) {
  if (!clip) return;
  auto* source = object().getComponent<eng::AudioSource>();
  if (!source) return;
  source->clip = clip;
  source->play();
}

void ButtonBehaviour::pointerEntered() {
  startRoutine(ColourFade("Over"));
  play(overAudio);
}

void ButtonBehaviour::pointerExited() { startRoutine(ColourFade("Off")); }

void ButtonBehaviour::pointerPressed() {
  setColour(clickState);
  play(clickAudio);
}

void ButtonBehaviour::pointerReleased() { setColour(overState); }

void ButtonBehaviour::ButtonState(std::string state) { startRoutine(ColourFade(std::move(state))); }

eng::TimedRoutine ButtonBehaviour::ColourFade(std::string state) {
  // Starts from the colour shown now, so a fade that turns back halfway does not jump.
  const eng::Rgba from = colourOf(object());
  float timeLeft = fadeTime;
  // A fade time of 0 or less skips the loop, which also avoids dividing by zero; the colour then
  // stays unchanged.
  while (timeLeft > 0) {
    // With a fade time of 0.25 and frames of 0.0625 seconds, t runs 0, 0.25, 0.5, 0.75.
    const float t = (fadeTime - timeLeft) / fadeTime;
    if (state == "Over") setColour(eng::Rgba::lerp(from, overState, t));
    if (state == "Off") setColour(eng::Rgba::lerp(from, offState, t));
    co_await eng::waitFrame();
    timeLeft -= eng::gameTime().deltaTime();
  }
}

void ButtonBehaviour::bind(eng::ClassBinder<ButtonBehaviour>& b) {
  b.privateField("offState", &ButtonBehaviour::offState)
      .field("overState", &ButtonBehaviour::overState)
      .field("clickState", &ButtonBehaviour::clickState)
      .field("overAudio", &ButtonBehaviour::overAudio)
      .field("clickAudio", &ButtonBehaviour::clickAudio)
      .privateField("buttonState", &ButtonBehaviour::buttonState)
      .field("fadeTime", &ButtonBehaviour::fadeTime)
      .op("ButtonState", &ButtonBehaviour::ButtonState);
}
