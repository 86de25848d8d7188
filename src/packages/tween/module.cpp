/*
 * Builds the tween module once; its engine callback installs the tween service.
 */
#include "packages/tween/module.h"

#include "packages/tween/tween.h"

namespace tween {

const eng::Module& tweenModule() {
  static const eng::Module m{"tween", {"engine"}, nullptr, [](eng::Engine& e) { installTweens(e); }};
  return m;
}

}  // namespace tween
