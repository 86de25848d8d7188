#pragma once
// One way to report what the program survives: bad data, bad input, and an
// engine call it refuses. A report is one log line that says who reports
// (the module: a subsystem such as "physics", or a component class such as
// "Camera"), where (an object, a file and line, a key; may be empty) and
// what happened and what was done instead:
//
//   physics: Rigidbody on 'crate': a non-finite velocity is ignored
//   Camera Cam: fieldOfView 0 (not in 0..180); using defaults for those
//   Input: unknown key "Banana"
//
// A subsystem and its place are two parts ("physics: Rigidbody on 'crate'");
// a class and the object it sits on read as one name ("Camera Cam"): a module
// that starts in lower case is followed by ": ", a class name by a space.
//
// A report with a `once` key is written the first time only: again with the
// same key in the same runtime it is held back, until `forgetReport(key)`
// says that fault has gone (the next one is news again). A key names the
// fault and, when it is about one thing, that thing: `onceKey(what, thing)`.
//
// A broken programmer contract is the other tier: `contractReport` words it
// the same way and goes to the contract handler (engine/core/assert.h).

#include <source_location>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/scene/handle.h"

namespace eng {

struct Report {
  LogLevel level = LogLevel::Error;
  std::string_view module = {};
  std::string place = {};
  std::string message = {};
  OnceKey once = {};  // no key: reported every time
};

// The line a report writes.
std::string reportText(const Report& r);

// Writes the report to the current runtime's log; false when its once key
// held it back.
bool report(const Report& r);

// A key for a fault of one object or component; no later thing shares it
// (handle generations are unique in the process).
inline OnceKey onceKey(std::string_view what, const Handled& about) {
  return {std::string(what), about.handleId().generation};
}

// The fault behind `key` has gone: its next report is written again. Cheap
// while nothing is held back, so a per-frame check may call it.
inline void forgetReport(std::string_view what, const Handled& about) {
  if (log().anyReported()) log().forgetReport(onceKey(what, about));
}
inline void forgetReport(const OnceKey& key) {
  if (log().anyReported()) log().forgetReport(key);
}

// A broken contract with a message built at run time: never returns.
[[noreturn]] void contractReport(const Report& r, std::source_location at = std::source_location::current());

}  // namespace eng
