/*
 * Checks and converts the words that follow a command's name. The want readers test the index
 * before touching the token and fill the output on success; noMore refuses leftover words.
 * resolveObject alone moves the caller's index, since it reads a whole reference.
 */
#include "app/command_args.h"

#include <cmath>
#include <cstdlib>

#include "app/reference.h"
#include "app/session.h"

namespace app {

using eng::SceneObject;
using eng::Value;

CommandResult fail(std::string msg) { return {false, std::move(msg), false}; }
CommandResult ok() { return {}; }

// Float noise in the quotient must not add a frame (0.5 s at 1/60 is 30
// frames, not 31).
bool framesFor(double seconds, double dt, long long& n, std::string& err) {
  // Written as a negated comparison so that NaN fails it too.
  if (!(seconds >= 0) || !std::isfinite(seconds)) return err = "the seconds must be a number >= 0", false;
  double q = seconds / dt;
  // The cap also keeps the cast to long long below within range.
  if (q > 1e9) return err = "that is more than a billion frames", false;
  // At 1/60 s per frame, 0.51 s gives 30.6 and rounds up to 31 frames.
  n = static_cast<long long>(std::ceil(q - 1e-9));
  if (n < 0) n = 0;
  return true;
}

bool wantNumber(const std::vector<Token>& t, size_t i, const char* what, float& out, std::string& err) {
  Value v;
  std::string e;
  if (i >= t.size()) return err = std::string(what) + " is missing", false;
  if (!parseNumber(t[i].text, v, e) || !v.toFloat(out))
    return err = std::string(what) + " must be a number, found " + t[i].text, false;
  return true;
}

bool wantSeconds(const std::vector<Token>& t, size_t i, const char* what, double& out, std::string& err) {
  Value v;
  std::string e;
  if (i >= t.size()) return err = std::string(what) + " is missing", false;
  // parseNumber is only the syntax check here; its value is dropped and the text is read again as
  // a double.
  if (!parseNumber(t[i].text, v, e)) return err = std::string(what) + " must be a number, found " + t[i].text, false;
  out = std::strtod(t[i].text.c_str(), nullptr);
  return true;
}

bool wantInt(const std::vector<Token>& t, size_t i, const char* what, int32_t& out, std::string& err) {
  Value v;
  std::string e;
  if (i >= t.size()) return err = std::string(what) + " is missing", false;
  // A number that was not parsed as an int32 is refused, not rounded.
  if (!parseNumber(t[i].text, v, e) || !v.is<int32_t>())
    return err = std::string(what) + " must be a whole number, found " + t[i].text, false;
  out = *v.as<int32_t>();
  return true;
}

bool noMore(const std::vector<Token>& t, size_t i, std::string& err) {
  if (i < t.size()) return err = "unexpected " + t[i].text + " at the end of the line", false;
  return true;
}

bool resolveObject(const std::vector<Token>& t, size_t& i, SceneObject*& out, std::string& err) {
  Reference r;
  if (!parseReference(t, i, r, err)) return false;
  Place p;
  // The right side is built before the assignment, so the message from resolve survives being
  // prefixed.
  if (!resolve(r, p, err)) return err = r.text + ": " + err, false;
  out = p.value.asObject();
  if (!out) return err = r.text + " is not an object (found " + describe(p.value) + ")", false;
  return true;
}

}  // namespace app
