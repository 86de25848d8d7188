#include "engine/runtime.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine.h"
#include "engine/platform/url_opener.h"
#include "engine/reflect/class_info.h"
#include "engine/resources/resources.h"
#include "engine/scene/handle.h"

namespace eng {

namespace {
Runtime* gCurrent = nullptr;
}  // namespace

Runtime& Runtime::current() {
  if (gCurrent) return *gCurrent;
  // The outermost runtime: made at first use, never destroyed, so that
  // objects of static storage can still reach it at exit.
  static Runtime* process = new Runtime(ProcessTag{});
  return *process;
}

Runtime::Runtime(ProcessTag)
    : classes_(std::make_shared<ClassRegistry>()),
      log_(std::make_unique<Log>()),
      resources_(std::make_unique<Resources>()),
      random_(std::make_shared<Random>()),
      handles_(&detail::gProcessHandles),
      urlOpener_(std::make_shared<UrlOpener>()) {
  gCurrent = this;
}

Runtime::Runtime()
    : previous_(&current()),
      classes_(previous_->classes_),
      log_(std::make_unique<Log>()),
      resources_(std::make_unique<Resources>()),
      random_(previous_->random_),
      ownHandles_(std::make_unique<HandleTable>()),
      urlOpener_(previous_->urlOpener_) {
  handles_ = ownHandles_.get();
  becomeCurrent();
  // A new run sees the statics and the random sequence as the program starts
  // with them.
  classes_->resetStatics();
  random_->seed(1);
  urlOpener_->clearOpened();
}

Runtime::~Runtime() {
  ENG_ASSERT(gCurrent == this, "runtimes end in the reverse order of their making");
  // Upper layers' pieces first: they may hold handles and resources.
  parts_.clear();
  resources_.reset();
  urlOpener_.reset();
  // A table that still has live slots belongs to objects that outlived their
  // run; keep it for them rather than free it under them.
  if (ownHandles_ && ownHandles_->liveCount() > 0) (void)ownHandles_.release();
  previous_->becomeCurrent();
}

void Runtime::becomeCurrent() {
  gCurrent = this;
  detail::gCurrentHandles = handles_;
  Engine::makeCurrent(engine_);
}

void Runtime::restartApp(uint32_t seed) {
  classes_->resetStatics();
  resources_->clear();
  random_->seed(seed);
}

ClassRegistry& classes() { return Runtime::current().classes(); }
Log& log() { return Runtime::current().log(); }
Resources& resources() { return Runtime::current().resources(); }
Random& random() { return Runtime::current().random(); }
UrlOpener& urlOpener() { return Runtime::current().urlOpener(); }

}  // namespace eng
