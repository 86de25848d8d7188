// The one report helper: how a report reads, and its once keys (held back,
// news again after the fault has gone, per thing, per runtime).
#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/runtime.h"

using namespace eng;

namespace {

struct Thing : Handled {};

std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (const LogLine& l : log().lines()) out.push_back(l.text);
  return out;
}

TEST(Report, ReadsModulePlaceMessage) {
  struct Case {
    Report r;
    const char* text;
  } cases[] = {
      {{.module = "physics", .place = "Rigidbody on 'crate'", .message = "a non-finite velocity is ignored"},
       "physics: Rigidbody on 'crate': a non-finite velocity is ignored"},
      {{.module = "Camera", .place = "Cam", .message = "farClip -1 (not beyond nearClip)"},
       "Camera Cam: farClip -1 (not beyond nearClip)"},
      {{.module = "Input", .message = "unknown key \"Banana\""}, "Input: unknown key \"Banana\""},
      {{.module = "physics", .message = "setGravity needs a finite vector"},
       "physics: setGravity needs a finite vector"},
      {{.place = "scenes/a.json:3", .message = "bad"}, "scenes/a.json:3: bad"},
      {{.message = "a fixed line"}, "a fixed line"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportText(c.r), c.text);
}

TEST(Report, OnceKeyHoldsBackUntilTheFaultHasGone) {
  Thing a, b;
  auto bad = [](const Thing& t, const char* name) {
    return report({.level = LogLevel::Warning,
                   .module = "Test",
                   .place = name,
                   .message = "bad",
                   .once = onceKey("Test.bad", t)});
  };
  EXPECT_TRUE(bad(a, "a"));
  EXPECT_FALSE(bad(a, "a"));
  EXPECT_TRUE(bad(b, "b"));  // the same fault of another thing is news
  log().clear();             // forgetting the lines does not make it news
  EXPECT_FALSE(bad(a, "a"));
  forgetReport("Test.bad", a);
  EXPECT_TRUE(bad(a, "a"));
  EXPECT_FALSE(bad(b, "b"));
  EXPECT_EQ(texts(), (std::vector<std::string>{"Test a: bad"}));
  EXPECT_EQ(log().lines()[0].level, LogLevel::Warning);

  // A report without a key is written every time.
  report({.module = "Test", .message = "again"});
  report({.module = "Test", .message = "again"});
  EXPECT_EQ(log().count("Test: again"), 2);
}

TEST(Report, OnceKeysBelongToTheRuntime) {
  const OnceKey key{"Test.global"};
  EXPECT_TRUE(report({.module = "Test", .message = "x", .once = key}));
  {
    Runtime inner;  // a new app run reports its faults again
    EXPECT_TRUE(report({.module = "Test", .message = "x", .once = key}));
    EXPECT_FALSE(report({.module = "Test", .message = "x", .once = key}));
  }
  EXPECT_FALSE(report({.module = "Test", .message = "x", .once = key}));
}

TEST(Report, ContractReportGoesToTheContractHandler) {
  ContractTrap trap;
  try {
    contractReport({.module = "reflect", .place = "Foo", .message = "has no bind of its own"});
    ADD_FAILURE() << "returned";
  } catch (const ContractViolation& v) {
    EXPECT_EQ(std::string(v.what()), "reflect: Foo: has no bind of its own");
  }
}

}  // namespace
