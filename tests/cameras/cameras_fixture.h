#pragma once
// An engine with every module's services, and reads of a component's fields
// by name (the private ones too) through the class registry.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "modules/modules.h"

namespace cameras_test {

inline eng::Value fieldValue(eng::Component& c, const std::string& name) {
  const eng::FieldInfo* f = c.classInfo().field(name);
  EXPECT_NE(f, nullptr) << name;
  return f ? f->read(&c) : eng::Value();
}
inline float floatField(eng::Component& c, const std::string& name) {
  float v = NAN;
  fieldValue(c, name).toFloat(v);
  return v;
}

class CamerasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    eng::log().clear();
    game::installModules(e);
  }
  eng::ScriptedInput& script() { return eng::input().scripted(); }

  eng::Engine e;
};

// Quaternions equal up to sign and rounding.
inline void expectSameRotation(eng::Quat a, eng::Quat b, float tol = 1e-4f) {
  float d = std::abs(eng::Quat::dot(a.normalized(), b.normalized()));
  EXPECT_NEAR(d, 1.0f, tol) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
                            << ", " << b.z << ", " << b.w << ")";
}

}  // namespace cameras_test
