#pragma once
// Components: what the engine calls. Every hook is a no-op here; a class
// overrides the ones it needs and joins the engine's per-frame lists only for
// those (see ClassRegistry).
//
// Lifecycle (engine contract): `created` once, the first time the object is
// active in the hierarchy; `enabled` after it and at every later activation
// (object active in hierarchy and the component's own flag on); `disabled` at
// every deactivation and before removal; `started` once, before the first
// `tick`, in the next frame in which the component is active and enabled.

#include <coroutine>
#include <cstdint>
#include <string>

#include "engine/scene/handle.h"

namespace eng {

class SceneObject;
class Collider;
class RenderTexture;
class ClassInfo;
class TimedRoutine;

class Component : public Handled {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  // The component's own flag. Switching it runs `enabled`/`disabled` when the
  // object is active in the hierarchy.
  bool isEnabled() const { return enabledSelf_; }
  void setEnabled(bool on);
  // Object active in the hierarchy and own flag on.
  bool isActiveAndEnabled() const;
  // Hearing hooks now: `enabled` delivered and `disabled` not yet.
  bool hooksLive() const { return live_; }
  const ClassInfo& classInfo() const;

  // Lifecycle hooks.
  virtual void created() {}
  virtual void enabled() {}
  virtual void started() {}
  virtual void disabled() {}
  // Frame hooks.
  virtual void tick() {}
  virtual void lateTick() {}
  virtual void physicsTick() {}
  // Physics reports, dispatched after the physics step.
  virtual void contactBegan(SceneObject& /*other*/) {}
  virtual void zoneEntered(Collider& /*other*/) {}
  virtual void zoneStayed(Collider& /*other*/) {}
  virtual void zoneExited(Collider& /*other*/) {}
  // Pointer over or pressing the object's collider / a UI element.
  virtual void pointerPressed() {}
  virtual void pointerReleased() {}
  virtual void pointerEntered() {}
  virtual void pointerExited() {}
  virtual void uiPointerEntered() {}
  virtual void uiPointerExited() {}
  // Render reports.
  virtual void becameVisible() {}
  virtual void becameInvisible() {}
  virtual void postProcess(RenderTexture& /*source*/, RenderTexture& /*destination*/) {}
  virtual void sceneLoaded(int /*buildIndex*/) {}

  // Delayed calls of this component's own public operations, by name, in
  // scaled time.
  void scheduleCall(const std::string& operation, float delay);
  void scheduleCall(const std::string& operation, float delay, float interval);
  void cancelCalls(const std::string& operation);
  void cancelAllCalls();
  bool isCallPending(const std::string& operation) const;

  // Starts a routine owned by this component: it runs now up to its first
  // wait and ends when the object is deactivated or removed.
  void startRoutine(TimedRoutine routine);
  void stopAllRoutines();

 private:
  friend class SceneObject;
  friend class Engine;
  friend class SceneDataBuilder;
  SceneObject* object_ = nullptr;
  const ClassInfo* class_ = nullptr;
  bool enabledSelf_ = true;
  bool createdDone_ = false;
  bool live_ = false;  // `enabled` delivered and `disabled` not yet
  bool startedDone_ = false;
  bool removalQueued_ = false;
  int32_t firstCall_ = -1;  // the engine's list of this component's pending calls
  // Where the engine's frame lists (tick, lateTick, physicsTick) hold it.
  static constexpr uint32_t kUnlisted = UINT32_MAX;
  uint32_t listPos_[3] = {kUnlisted, kUnlisted, kUnlisted};
  bool listQueued_ = false;    // waits to be (re)placed in the frame lists
  int32_t firstRoutine_ = -1;  // the engine's list of this component's routines
};

// The base of the game's script classes.
class ScriptComponent : public Component {};

}  // namespace eng
