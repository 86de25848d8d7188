// The main of every test executable: each test runs in a runtime of its own
// (engine/runtime.h), as if in a fresh process, so no test sees what an
// earlier one logged, loaded, seeded or left in a static.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime.h"

namespace {

class RuntimePerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { runtime_ = std::make_unique<eng::Runtime>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { runtime_.reset(); }
  std::unique_ptr<eng::Runtime> runtime_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RuntimePerTest);
  return RUN_ALL_TESTS();
}
