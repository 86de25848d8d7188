/*
 * Takes a requested time scale and stores one between 0 and kMaxTimeScale, telling the caller
 * whether the value went in unchanged.
 */
#include "engine/time/time.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/report.h"

namespace eng {

bool Time::setTimeScale(float s) {
  // Tested first because every comparison with NaN is false: it would pass both range tests below
  // and be stored.
  if (std::isnan(s)) {
    report({.module = "time scale", .message = "nan is not a number; the scale stays " + std::to_string(scale_)});
    return false;
  }
  if (s > kMaxTimeScale) {
    report({.level = LogLevel::Warning,
            .module = "time scale",
            .message =
                std::to_string(s) + " is above the maximum " + std::to_string(kMaxTimeScale) + "; set to the maximum"});
    scale_ = kMaxTimeScale;
    return false;
  }
  scale_ = s < 0 ? 0 : s;
  return !(s < 0);
}

}  // namespace eng
