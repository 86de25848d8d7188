/*
 * Shows one model at a time, with count as the only record of which. started appends a hidden copy
 * of each loaded template and keeps the entry at count visible; the buttons hide the old entry,
 * move count and show the new one. tick turns the visible model and drives the bars from count, so
 * the buttons need not touch them.
 */
#include "driving/car_selection.h"

#include <string>

#include "driving/scene_helpers.h"
#include "engine/core/report.h"
#include "packages/tween/tween.h"

namespace {

constexpr float kBarSeconds = 2.0f;

struct BarTargets {
  int32_t count;
  float power1, powr2;
};
// Rows are matched by position, not by index: position 1 takes both bars to 0.4. Positions without
// a row, such as 0 or 4, start no tween and leave the bars as they are.
constexpr BarTargets kBars[] = {{1, 0.4f, 0.4f}, {2, 0.7f, 0.6f}, {3, 0.9f, 0.8f}};

}  // namespace

eng::SceneObject* CarSelection::shown() const {
  if (count < 0 || static_cast<size_t>(count) >= characterList.size()) return nullptr;
  return characterList[static_cast<size_t>(count)].get();
}

void CarSelection::setShown(bool on) {
  if (eng::SceneObject* o = shown()) {
    // Only a request to show is reported when the entry is absent; hiding nothing is normal and
    // stays silent.
    o->setActive(on);
  } else if (on) {
    eng::report({.level = eng::LogLevel::Warning,
                 .module = "CarSelection",
                 .message = "characterList has " + std::to_string(characterList.size()) +
                            " entries, none at position " + std::to_string(count) + " to show",
                 .once = eng::onceKey("CarSelection.short", *this)});
  }
}

void CarSelection::started() {
  // The bars need the tween service; a host that did not add one gets it here.
  tween::installTweens(eng::engine());
  eng::SceneObject* list = eng::engine().find("CharacterList");
  if (!list)
    eng::report({.level = eng::LogLevel::Warning,
                 .module = "CarSelection",
                 .message = "no object named \"CharacterList\"; the models stay at the top level"});
  for (const auto& model : eng::resources().templatesIn("Prefab")) {
    if (!model) continue;
    // A bad template is reported by the engine and skipped.
    eng::SceneObject* copy = eng::engine().spawn(*model);
    if (!copy) continue;
    if (list) copy->setParent(list, true);
    characterList.emplace_back(copy);
    // Every copy is switched off first, then the entry at count is switched on. With two scene
    // entries and count 1, the first copy lands at position 2 and stays hidden.
    copy->setActive(false);
    setShown(true);
  }
  // Nothing loaded and nothing at the starting position: say so once.
  if (!shown()) setShown(true);
}

void CarSelection::tick() {
  // A fixed step per tick, not scaled by time, so the turning speed follows the tick rate.
  if (eng::SceneObject* o = shown()) o->rotate(eng::Vec3(0, 0.5f, 0));
  for (const BarTargets& t : kBars) {
    if (t.count != count) continue;
    if (power1) tween::tweenScaleX(*power1, t.power1, kBarSeconds);
    if (powr2) tween::tweenScaleX(*powr2, t.powr2, kBarSeconds);
  }
}

void CarSelection::NxtBtn() {
  if (characterList.empty()) return;
  // Must come before count changes, because setShown acts on the entry at count.
  setShown(false);
  // `>=` rather than `==`: a position left past the end by a short list
  // wraps too instead of growing without bound.
  const int64_t next = static_cast<int64_t>(count) + 1;
  // With four entries, position 3 gives 4 and wraps to 0. The sum is 64 bits wide so that the
  // largest count cannot overflow.
  count = next >= static_cast<int64_t>(characterList.size()) ? 0 : static_cast<int32_t>(next);
  setShown(true);
}

void CarSelection::PreviousBtn() {
  if (characterList.empty()) return;
  setShown(false);
  const int32_t size = static_cast<int32_t>(characterList.size());
  // Position 0, like one outside the list, is first moved to the size, so the decrement lands on
  // the last entry: with four entries, 0 becomes 4 and then 3.
  if (count <= 0 || count > size) count = size;
  --count;
  setShown(true);
}

void CarSelection::BackButton() {
  driving::buttonSound();
  eng::engine().loadScene("MainMenu");
}

void CarSelection::bind(eng::ClassBinder<CarSelection>& b) {
  b.privateField("count", &CarSelection::count)
      .field("power1", &CarSelection::power1)
      .field("powr2", &CarSelection::powr2)
      .field("power3", &CarSelection::power3)
      .field("characterList", &CarSelection::characterList)
      .op("NxtBtn", &CarSelection::NxtBtn)
      .op("PreviousBtn", &CarSelection::PreviousBtn)
      .op("BackButton", &CarSelection::BackButton);
}
