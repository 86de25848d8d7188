#pragma once
// A real physics world with one fixed step per frame, and a probe component
// that writes every physics hook it receives into one journal:
// "<object>.<hook>(<other object>)".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/module.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"

namespace physics_testing {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public eng::ScriptComponent {
 public:
  // Switches the other object off when it enters (a hook that changes the world).
  bool deactivateOnEnter = false;
  eng::Ref<eng::Collider> lastEntered;

  void contactBegan(eng::SceneObject& other) override { note("contact", other.name()); }
  void zoneEntered(eng::Collider& other) override {
    note("enter", other.object().name());
    lastEntered = &other;
    if (deactivateOnEnter) other.object().setActive(false);
  }
  void zoneStayed(eng::Collider& other) override { note("stay", other.object().name()); }
  void zoneExited(eng::Collider& other) override { note("exit", other.object().name()); }
  static void bind(eng::ClassBinder<Probe>&) {}

 private:
  void note(const char* hook, const std::string& other) {
    journal().push_back(object().name() + "." + hook + "(" + other + ")");
  }
};

// Hooks of one object, with runs of the same entry collapsed to one.
inline std::vector<std::string> runsOf(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& s : journal())
    if (s.rfind(name + ".", 0) == 0 && (out.empty() || out.back() != s.substr(name.size() + 1)))
      out.push_back(s.substr(name.size() + 1));
  return out;
}

inline int countOf(const std::string& entry) {
  int n = 0;
  for (const auto& s : journal()) n += s == entry ? 1 : 0;
  return n;
}

inline bool logged(const std::string& part) {
  for (const auto& l : eng::log().lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::registerModule(eng::engineModule());
    eng::classes().add<Probe>();
    e.setFrameDuration(eng::Time::kFixedStep);  // one physics step per frame
    world = &eng::installPhysics(e);
    journal().clear();
    eng::log().clear();
  }

  void steps(int n) { e.runFrames(n); }

  eng::SceneObject& object(const std::string& name, eng::Vec3 pos, bool probe = true) {
    eng::SceneObject& o = e.createObject(name);
    o.setPosition(pos);
    if (probe) o.addComponent<Probe>();
    return o;
  }
  eng::BoxCollider& box(eng::SceneObject& o, eng::Vec3 size, bool trigger = false) {
    auto& b = o.addComponent<eng::BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return b;
  }
  eng::Rigidbody& body(eng::SceneObject& o, float mass = 1, bool gravity = true) {
    auto& rb = o.addComponent<eng::Rigidbody>();
    rb.mass = mass;
    rb.useGravity = gravity;
    return rb;
  }
  // A static 20 x 1 x 20 slab whose top is at y = 0.
  eng::SceneObject& ground(bool probe = true) {
    eng::SceneObject& g = object("ground", {0, -0.5f, 0}, probe);
    box(g, {20, 1, 20});
    return g;
  }

  eng::Engine e;
  eng::PhysicsWorld* world = nullptr;
};

}  // namespace physics_testing
