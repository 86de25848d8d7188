/*
 * Turns the words of an expectation into a structure and later judges that structure against the
 * running game, the log, and the records of sounds and opened web addresses. Parsing happens once
 * and finds faults of form and unknown classes. Evaluating can be repeated, since it looks up
 * references anew each time, and this is how a condition can be watched over many frames.
 * Comparisons, including those of counts, end in one shared routine. Reasons for failure travel
 * through `err` and come out as the verdict's message.
 */
#include "app/expectation.h"

#include <cmath>

#include "app/service_bridge.h"
#include "engine/core/log.h"

namespace app {

using eng::Value;

namespace {

const char* const kOps[] = {"==", "!=", "<", "<=", ">", ">=", "~"};

bool isOp(const std::string& s) {
  for (const char* o : kOps)
    if (s == o) return true;
  return false;
}

bool isRefValue(const Value& v) { return v.is<eng::Ref<eng::SceneObject>>() || v.is<eng::Ref<eng::Component>>(); }

// Flattens a number, vector, rotation or colour into a list of floats, so that one loop can
// compare them all. The number of entries tells the shapes apart: 1, 2, 3 or 4. A bool is kept
// out, so it is not treated as 0 or 1.
bool floatsOf(const Value& v, std::vector<float>& out) {
  float f;
  if (!v.is<bool>() && v.toFloat(f)) return out = {f}, true;
  if (auto p = v.as<eng::Vec2>()) return out = {p->x, p->y}, true;
  if (auto p = v.as<eng::Vec3>()) return out = {p->x, p->y, p->z}, true;
  if (auto p = v.as<eng::Quat>()) return out = {p->x, p->y, p->z, p->w}, true;
  if (auto p = v.as<eng::Rgba>()) return out = {p->r, p->g, p->b, p->a}, true;
  return false;
}

bool isNumber(const Value& v) { return v.is<int32_t>() || v.is<float>(); }

// Tries the kinds in a fixed order: references and none, numbers, lists, groups of floats, then
// everything else. Kinds that do not match give false, not an error.
bool equalValues(const Value& a, const Value& b) {
  if (isRefValue(a) || isRefValue(b) || a.isNone() || b.isNone()) {
    // If either side is unset, they are equal when both are unset and each is a reference or none.
    // A set reference therefore differs from none.
    if (a.isUnsetRef() || b.isUnsetRef())
      return a.isUnsetRef() && b.isUnsetRef() && (isRefValue(a) || a.isNone()) && (isRefValue(b) || b.isNone());
    if (!isRefValue(a) || !isRefValue(b)) return false;
    auto ca = a.as<eng::Ref<eng::Component>>(), cb = b.as<eng::Ref<eng::Component>>();
    // Same kind: the very thing; an object and a component: the same object.
    if (ca && cb) return ca->get() == cb->get();
    // asObject gives a component's own object, so a component equals the object it sits on.
    return a.asObject() == b.asObject();
  }
  if (isNumber(a) && isNumber(b)) {
    // Two ints are compared as ints because a float cannot hold them all: 16777217 and 16777216
    // become the same float. An int against a float is compared as floats.
    if (a.is<int32_t>() && b.is<int32_t>()) return *a.as<int32_t>() == *b.as<int32_t>();
    float x, y;
    a.toFloat(x);
    b.toFloat(y);
    return x == y;
  }
  auto la = a.as<std::shared_ptr<eng::ValueList>>(), lb = b.as<std::shared_ptr<eng::ValueList>>();
  if (la && lb) {
    // Lists are held by pointer, and the pointer may be null. A null list equals another null list
    // but not an empty one.
    if (!*la || !*lb) return !*la == !*lb;
    if ((*la)->size() != (*lb)->size()) return false;
    // Elements go through the same rules, so nested lists and an int beside a float compare as
    // they would on their own.
    for (size_t i = 0; i < (*la)->size(); ++i)
      if (!equalValues((**la)[i], (**lb)[i])) return false;
    return true;
  }
  std::vector<float> fa, fb;
  // Compared exactly and without regard to the type's name: a rotation and a colour with the same
  // four floats are equal, while a Vec2 and a Vec3 differ by their length. Use `~` where rounding
  // matters.
  if (!isNumber(a) && !isNumber(b) && floatsOf(a, fa) && floatsOf(b, fb)) return fa == fb;
  // What is left must be of the same kind before the printed forms are compared, so the string "5"
  // does not equal the number 5.
  if (a.v.index() != b.v.index()) return false;
  return a.toString() == b.toString();
}

std::string opText(const Expectation& e) {
  std::string s = e.lhs.text + " " + e.op + " " + e.rhs.text;
  if (e.hasTol) s += " " + e.tol.text;
  return s;
}

int countOf(const std::vector<std::string>& list, const std::string& x) {
  int n = 0;
  for (auto& s : list) n += s == x;
  return n;
}

// The clip named by a sound operand: a string, a clip field, or a source's clip.
bool clipName(const Operand& o, std::string& name, std::string& err) {
  Value v;
  if (!evalOperand(o, v, err)) return false;
  if (auto s = v.as<std::string>()) return name = *s, true;
  if (auto c = v.as<eng::Ref<eng::Component>>(); c && c->get()) {
    // A component stands for the clip in its `clip` field. A field that does not hold a string is
    // reported as having no clip set.
    if (const eng::FieldInfo* f = c->get()->classInfo().field("clip")) {
      Value cv = f->read(static_cast<void*>(c->get()));
      if (auto s = cv.as<std::string>()) return name = *s, true;
      return err = o.text + " has no clip set", false;
    }
  }
  return err = o.text + " is not a clip: " + v.typeName() + " " + describe(v), false;
}

std::string recentLog() {
  const auto& lines = eng::log().lines();
  if (lines.empty()) return " (nothing was logged)";
  std::string s = " (last lines:";
  // Shows the last three lines at most: with 5 lines logged it starts at index 2. The test avoids
  // an unsigned subtraction below zero when there are fewer than 3.
  size_t from = lines.size() > 3 ? lines.size() - 3 : 0;
  for (size_t i = from; i < lines.size(); ++i) s += " " + quoted(lines[i].text);
  return s + ")";
}

// Shared by the log, sound and web address counts. It judges `n` against the right-hand value and
// words the failure. If that value cannot be evaluated or compared, the error becomes the verdict.
Verdict countVerdict(const std::string& what, int n, const Expectation& e) {
  Verdict v;
  Value want;
  std::string err;
  if (!evalOperand(e.rhs, want, err)) return {false, err};
  // The tolerance is 0 because `~` is refused for counts during parsing, so it is not used.
  if (!compareValues(Value(static_cast<int32_t>(n)), e.op, want, 0, v.holds, err)) return {false, err};
  if (!v.holds) v.message = "expected " + what + " " + e.op + " " + describe(want) + ", found " + std::to_string(n);
  return v;
}

}  // namespace

// Reads one value, a literal or a reference, and leaves `pos` after it. A literal takes one token,
// while a reference may take several and moves `pos` itself.
bool parseOperand(const std::vector<Token>& tokens, size_t& pos, Operand& out, std::string& err) {
  if (pos >= tokens.size()) return err = "a value is missing", false;
  out = Operand{};
  out.text = tokens[pos].text;
  if (parseLiteral(tokens[pos], out.literal, err)) {
    ++pos;
    return true;
  }
  // parseLiteral returns false in two cases. With a message the word is a faulty literal and
  // parsing stops. With no message it is no literal at all and is tried as a reference.
  if (!err.empty()) return false;
  out.isRef = true;
  if (!parseReference(tokens, pos, out.ref, err)) return false;
  out.text = out.ref.text;
  return true;
}

// A literal is handed back as parsed. A reference is resolved on each call, so the result is its
// value at this moment.
bool evalOperand(const Operand& o, Value& out, std::string& err) {
  if (!o.isRef) return out = o.literal, true;
  Place p;
  if (!resolve(o.ref, p, err)) return false;
  out = p.value;
  return true;
}

// The return value says whether the two can be compared at all, and the outcome is in `holds`.
// When it returns false, `err` has the reason and `holds` must not be used.
bool compareValues(const Value& a, const std::string& op, const Value& b, float tol, bool& holds, std::string& err) {
  if (op == "==" || op == "!=") {
    // One test serves both operators: `!=` makes the right side false, so unequal values give
    // false == false, which is true. Values of different kinds are thus simply unequal.
    holds = equalValues(a, b) == (op == "==");
    return true;
  }
  if (op == "~") {
    std::vector<float> fa, fb;
    if (!floatsOf(a, fa) || !floatsOf(b, fb))
      return err = "~ compares numbers and vectors, not " + a.typeName() + " and " + b.typeName(), false;
    if (fa.size() != fb.size()) return err = "~ between a " + a.typeName() + " and a " + b.typeName(), false;
    holds = true;
    // The limit itself is included, and every pair of entries must be within it. The difference is
    // taken in double to avoid further rounding. A NaN entry makes the result false.
    for (size_t i = 0; i < fa.size(); ++i) holds = holds && std::fabs(double(fa[i]) - double(fb[i])) <= double(tol);
    return true;
  }
  double x, y;
  if (isNumber(a) && isNumber(b)) {
    float fx, fy;
    a.toFloat(fx);
    b.toFloat(fy);
    // An int goes straight to double, which holds every int32_t exactly, instead of through the
    // rounded float.
    x = a.is<int32_t>() ? double(*a.as<int32_t>()) : double(fx);
    y = b.is<int32_t>() ? double(*b.as<int32_t>()) : double(fy);
  } else if (a.is<std::string>() && b.is<std::string>()) {
    int c = a.as<std::string>()->compare(*b.as<std::string>());
    // The sign of the string comparison is set against 0, so the operators below work unchanged:
    // "apple" < "pear" gives a negative `x`, and x < 0 holds.
    x = c, y = 0;
  } else {
    return err = op + " compares numbers (or strings), not " + a.typeName() + " " + describe(a) + " and " +
                 b.typeName() + " " + describe(b),
           false;
  }
  // The last branch stands for `>=`. It relies on callers passing an operator that isOp has
  // accepted.
  if (op == "<")
    holds = x < y;
  else if (op == "<=")
    holds = x <= y;
  else if (op == ">")
    holds = x > y;
  else
    holds = x >= y;
  return true;
}

bool parseExpectation(const std::vector<Token>& t, size_t pos, Expectation& e, std::string& err) {
  e = Expectation{};
  if (pos >= t.size()) return err = "expect what? (expect REF OP VALUE, log, nolog, logcount, sound, ...)", false;
  const std::string& w = t[pos].text;
  // Checks and stores the string but does not move the index, so its callers step over the word
  // themselves. wantOp below does move it.
  auto wantString = [&](size_t i, const char* what) {
    if (i >= t.size() || !t[i].quoted) return err = std::string(what) + " needs a quoted string", false;
    e.text = t[i].str;
    return true;
  };
  auto wantOp = [&](size_t& i) {
    // Log, sound and address counts are whole numbers, so `~` is refused for them along with words
    // that are no operator.
    if (i >= t.size() || !isOp(t[i].text) || t[i].text == "~")
      return err = "expected a comparison (==, !=, <, <=, >, >=)" +
                   (i < t.size() ? ", found " + t[i].text : std::string()),
             false;
    e.op = t[i++].text;
    return true;
  };
  size_t i = pos + 1;
  // The keywords are matched before a reference is tried, so a first word such as `log` or `sound`
  // is read as the keyword.
  if (w == "log" || w == "nolog") {
    e.kind = w == "log" ? Expectation::Kind::Log : Expectation::Kind::NoLog;
    if (!wantString(i, ("expect " + w).c_str())) return false;
    ++i;
  } else if (w == "logcount") {
    e.kind = Expectation::Kind::LogCount;
    if (!wantString(i, "expect logcount")) return false;
    ++i;
    if (!wantOp(i) || !parseOperand(t, i, e.rhs, err)) return false;
  } else if (w == "sound" || w == "nosound") {
    e.kind = w == "sound" ? Expectation::Kind::Sound : Expectation::Kind::NoSound;
    if (!parseOperand(t, i, e.clip, err)) return false;
  } else if (w == "soundcount") {
    e.kind = Expectation::Kind::SoundCount;
    if (!parseOperand(t, i, e.clip, err) || !wantOp(i) || !parseOperand(t, i, e.rhs, err)) return false;
  } else if (w == "url") {
    e.kind = Expectation::Kind::Url;
    if (!wantString(i, "expect url")) return false;
    ++i;
  } else if (w == "urlcount") {
    e.kind = Expectation::Kind::UrlCount;
    if (!wantOp(i) || !parseOperand(t, i, e.rhs, err)) return false;
  } else {
    e.kind = Expectation::Kind::Compare;
    // Goes back one word, because the first word was not a keyword but the start of the reference.
    i = pos;
    if (!parseReference(t, i, e.lhs, err)) return false;
    if (i >= t.size() || !isOp(t[i].text))
      return err = "expected a comparison (==, !=, <, <=, >, >=, ~) after " + e.lhs.text +
                   (i < t.size() ? ", found " + t[i].text : std::string()),
             false;
    e.op = t[i++].text;
    if (!parseOperand(t, i, e.rhs, err)) return false;
    // A tolerance is looked for after `~` alone. After another operator an extra word stays unread
    // and is refused by the check for leftover words.
    if (e.op == "~" && i < t.size()) {
      e.hasTol = true;
      if (!parseOperand(t, i, e.tol, err)) return false;
    }
  }
  if (i < t.size()) return err = "unexpected " + t[i].text + " at the end of the expectation", false;
  // Unknown classes are known now; do not wait for `until` to time out on them.
  std::vector<const Reference*> refs;
  if (e.kind == Expectation::Kind::Compare) refs.push_back(&e.lhs);
  // Operands this kind of expectation does not use are still at their defaults, with `isRef`
  // false, and so are skipped.
  for (const Operand* o : {&e.rhs, &e.tol, &e.clip})
    if (o->isRef) refs.push_back(&o->ref);
  for (const Reference* r : refs) {
    if (r->head == Reference::Head::Class && !findClass(r->name, err)) return false;
    // Counting by class names its class in `countWhat`, not in `name`, so it needs a check of its
    // own.
    if (r->head == Reference::Head::Count && r->name == "class" && !findClass(r->countWhat, err)) return false;
  }
  return true;
}

// `explain` affects the failed comparison alone, whose message costs a description of both sides.
// The other kinds fill in their message whenever they fail, and errors are reported either way.
Verdict evaluate(const Expectation& e, bool explain) {
  Verdict v;
  std::string err;
  switch (e.kind) {
    case Expectation::Kind::Compare: {
      // `REF == none` asks whether REF is set: one that is not there is none.
      bool askingIfSet = (e.op == "==" || e.op == "!=") && !e.rhs.isRef && e.rhs.literal.isNone();
      Place lhs;
      // For a test against none, resolve is told that a missing target is an acceptable answer.
      // For other comparisons it is an error.
      if (!resolve(e.lhs, lhs, err, askingIfSet)) return {false, e.lhs.text + ": " + err};
      Value rhs;
      if (!evalOperand(e.rhs, rhs, err)) return {false, e.rhs.text + ": " + err};
      // The tolerance when none is given: with 0.0001, 1.00005 ~ 1 holds and 1.001 ~ 1 does not.
      // Operators other than `~` ignore it.
      float tol = 1e-4f;
      if (e.hasTol) {
        Value t;
        if (!evalOperand(e.tol, t, err)) return {false, err};
        // toFloat writes the value into `tol` as it tests it. A negative tolerance is refused
        // because no difference could ever be within it.
        if (!t.toFloat(tol) || tol < 0) return {false, "the tolerance must be a number >= 0, found " + describe(t)};
      }
      // False here means that the two kinds cannot be compared, which is reported as an error and
      // not as an unmet expectation.
      if (!compareValues(lhs.value, e.op, rhs, tol, v.holds, err)) return {false, opText(e) + ": " + err};
      if (!v.holds && explain) {
        v.message = "expected " + opText(e);
        if (e.rhs.isRef) v.message += " (" + e.rhs.text + " is " + describe(rhs) + ")";
        v.message += ", found " + describe(lhs.value);
      }
      return v;
    }
    case Expectation::Kind::Log:
    case Expectation::Kind::NoLog: {
      int n = eng::log().count(e.text);
      bool want = e.kind == Expectation::Kind::Log;
      v.holds = want ? n > 0 : n == 0;
      if (!v.holds)
        v.message = want ? "expected a log line " + quoted(e.text) + ", found none" + recentLog()
                         : "expected no log line " + quoted(e.text) + ", found " + std::to_string(n);
      return v;
    }
    case Expectation::Kind::LogCount:
      return countVerdict("logcount " + quoted(e.text), eng::log().count(e.text), e);
    case Expectation::Kind::Sound:
    case Expectation::Kind::NoSound:
    case Expectation::Kind::SoundCount: {
      // Without a play record `nosound` fails as well: the lack of a record is not taken as proof
      // of silence.
      if (!bridges().audio.plays) return {false, notInBuild("the audio service's play record")};
      std::string clip;
      // A clip that cannot be named fails all three kinds, so `nosound` does not pass on a
      // component whose clip is unset.
      if (!clipName(e.clip, clip, err)) return {false, err};
      // Counts exact matches in the whole current record, including plays that `show` has already
      // printed.
      int n = countOf(bridges().audio.plays(), clip);
      if (e.kind == Expectation::Kind::SoundCount) return countVerdict("soundcount " + quoted(clip), n, e);
      bool want = e.kind == Expectation::Kind::Sound;
      v.holds = want ? n > 0 : n == 0;
      if (!v.holds)
        v.message = want ? "expected the sound " + quoted(clip) + " to have played, found no play of it"
                         : "expected no play of " + quoted(clip) + ", found " + std::to_string(n);
      return v;
    }
    case Expectation::Kind::Url:
    case Expectation::Kind::UrlCount: {
      if (!bridges().platform.openedUrls) return {false, notInBuild("the platform service's record of web addresses")};
      auto urls = bridges().platform.openedUrls();
      // `urlcount` takes in every opened address, while `url` below asks for one that matches the
      // whole text exactly.
      if (e.kind == Expectation::Kind::UrlCount) return countVerdict("urlcount", static_cast<int>(urls.size()), e);
      v.holds = countOf(urls, e.text) > 0;
      if (!v.holds) {
        v.message = "expected the web address " + quoted(e.text) + " to have been opened, found ";
        if (urls.empty()) v.message += "none opened";
        for (size_t k = 0; k < urls.size(); ++k) v.message += (k ? ", " : "") + quoted(urls[k]);
      }
      return v;
    }
  }
  // Each case above returns, so this is reached by a kind that the switch does not list.
  return v;
}

}  // namespace app
