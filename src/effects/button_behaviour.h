#pragma once
// A 3D hover button: fades its renderer's main colour to `overState` while
// the pointer is over it and back to the resting colour when it leaves, shows
// `clickState` while pressed, and plays its sounds through the audio source
// on its object. The colour is the renderer's own material copy.
//
// A fade runs once per frame for `fadeTime` scaled seconds and stops one
// frame short of its target; a new fade does not stop one still running.

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/math/rgba.h"
#include "engine/resources/resources.h"

class ButtonBehaviour : public eng::ScriptComponent {
 public:
  eng::Rgba overState;
  eng::Rgba clickState;
  std::shared_ptr<const eng::AudioClip> overAudio;
  std::shared_ptr<const eng::AudioClip> clickAudio;
  float fadeTime = 0.25f;

  void started() override;
  void pointerEntered() override;
  void pointerExited() override;
  void pointerPressed() override;
  void pointerReleased() override;

  // Starts a fade to "Over" or "Off"; any other state changes nothing.
  void ButtonState(std::string state);

  static void bind(eng::ClassBinder<ButtonBehaviour>& b);

 private:
  eng::TimedRoutine ColourFade(std::string state);
  void setColour(eng::Rgba c);
  void play(const std::shared_ptr<const eng::AudioClip>& clip);

  eng::Rgba offState;
  std::string buttonState;
};
