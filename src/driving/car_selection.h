#pragma once
// The second, simpler showroom: copies every model of the resource folder
// "Prefab" under the scene object "CharacterList", shows one entry of
// `characterList` at a time turning on the spot, steps through the entries
// in a ring, and tweens two stat bars by the shown position. Stores nothing.
//
// The scene's own entries come first, the loaded copies after them. A list
// too short for the shown position shows nothing until that entry exists;
// no step reads past the list. Installs the tween service if the app has not.

#include <cstdint>
#include <vector>

#include "engine/engine.h"

class CarSelection : public eng::ScriptComponent {
 private:
  // The shown entry; starts on the second one.
  int32_t count = 1;

 public:
  eng::Ref<eng::SceneObject> power1;
  eng::Ref<eng::SceneObject> powr2;
  // Held for the scene; nothing animates it.
  eng::Ref<eng::SceneObject> power3;
  std::vector<eng::Ref<eng::SceneObject>> characterList;

  void started() override;
  void tick() override;

  // Buttons (no button sound).
  void NxtBtn();
  void PreviousBtn();
  // Back to the driving menu (the showroom is reached from there).
  void BackButton();

  static void bind(eng::ClassBinder<CarSelection>& b);

 private:
  // The shown entry, or null when the list has none at `count`.
  eng::SceneObject* shown() const;
  void setShown(bool on);
};
