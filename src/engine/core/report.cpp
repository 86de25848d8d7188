/*
 * Words a Report as one line and sends it to the log, where a once key holds back repeats, or to
 * the contract handler.
 */
#include "engine/core/report.h"

#include "engine/core/assert.h"

namespace eng {

std::string reportText(const Report& r) {
  std::string s(r.module);
  if (!r.place.empty()) {
    bool subsystem = !s.empty() && s[0] >= 'a' && s[0] <= 'z';
    if (!s.empty()) s += subsystem ? ": " : " ";
    s += r.place;
  }
  if (!s.empty()) s += ": ";
  s += r.message;
  return s;
}

bool report(const Report& r) {
  // firstReport records the key while testing it, so a second call with that key stops here.
  if (!r.once.what.empty() && !log().firstReport(r.once)) return false;
  log().write(r.level, reportText(r));
  return true;
}

void contractReport(const Report& r, std::source_location at) {
  std::string msg = reportText(r);
  contractFailed(at.function_name(), at.file_name(), static_cast<int>(at.line()), msg.c_str());
}

}  // namespace eng
