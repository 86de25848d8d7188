/*
 * Turns the text of one reference into a `Reference`: a head, an optional pick of the component,
 * and a list of steps. `parseReference` works on tokens; it handles the three-token `count` form
 * itself and hands any other token to `parseReferenceText`. That one tries the fixed prefixes
 * first and falls back to a class name. The helpers share one cursor `p`, which each moves past
 * what it has read, so they must run in text order. Nothing is looked up in the engine here.
 */
#include <cctype>
#include <cstring>

#include "app/reference_syntax.h"

namespace app {

using eng::Value;

namespace {

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// A bare name runs up to one of `stops`; a quoted one may hold anything.
bool readName(const std::string& s, size_t& p, const char* stops, std::string& out, std::string& err) {
  if (p < s.size() && s[p] == '"') return readQuoted(s, p, out, err);
  // An unquoted name may come out empty, which still counts as success, so callers test for that.
  // `p` is left on the stop character, not past it.
  size_t start = p;
  while (p < s.size() && !std::strchr(stops, s[p])) ++p;
  out = s.substr(start, p - start);
  return true;
}

// Consumes `s` from `p` to its end: `.items[2].x` gives the steps `items`, 2 and `x`. With nothing
// left it succeeds and adds no step.
bool readSteps(const std::string& s, size_t& p, std::vector<Step>& steps, std::string& err) {
  while (p < s.size()) {
    if (s[p] == '.') {
      ++p;
      Step st;
      if (!readName(s, p, ".[", st.name, err)) return false;
      if (st.name.empty()) {
        err = "empty member name in " + s;
        return false;
      }
      steps.push_back(std::move(st));
    } else if (s[p] == '[') {
      size_t close = s.find(']', p);
      if (close == std::string::npos) {
        err = "unclosed [ in " + s;
        return false;
      }
      std::string inner = s.substr(p + 1, close - p - 1);
      Value v;
      std::string e;
      int32_t k = 0;
      // Only the form of the index is checked; whether it fits the list is not known here.
      if (!parseNumber(inner, v, e) || !v.toInt(k)) {
        err = "bad index [" + inner + "] in " + s;
        return false;
      }
      Step st;
      st.isIndex = true;
      st.index = k;
      steps.push_back(st);
      p = close + 1;
    } else {
      // Reached when text follows a closing bracket directly, as in `[1]x`.
      err = "unexpected '" + std::string(1, s[p]) + "' in " + s;
      return false;
    }
  }
  return true;
}

// The cast matters: `isalpha` and `isalnum` are undefined for negative values, which a plain
// `char` can hold for non-ASCII bytes.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// The prefixed forms must be tried before the class form, or `time.scale` would parse as a class
// `time` with a step `scale`. On failure `out` may be partly filled.
bool parseReferenceText(const std::string& s, Reference& out, std::string& err) {
  out = Reference{};
  out.text = s;
  size_t p = 0;
  auto rest = [&] { return readSteps(s, p, out.steps, err); };
  auto noRest = [&] {
    if (p == s.size()) return true;
    err = "unexpected '" + s.substr(p) + "' after " + s.substr(0, p);
    return false;
  };
  if (startsWith(s, "object:")) {
    out.head = Reference::Head::Object;
    p = 7;
    while (true) {
      std::string part;
      if (!readName(s, p, "/.[", part, err)) return false;
      // The comma operator sets `err` and then yields false. A trailing slash, as in `object:A/`,
      // ends up here.
      if (part.empty()) return err = "empty object name in " + s, false;
      out.path.push_back(part);
      if (p < s.size() && s[p] == '/') {
        ++p;
        continue;
      }
      break;
    }
    return rest();
  }
  if (startsWith(s, "tagged:")) {
    out.head = Reference::Head::Tagged;
    p = 7;
    if (!readName(s, p, ".[", out.name, err)) return false;
    if (out.name.empty()) return err = "empty tag in " + s, false;
    return rest();
  }
  if (startsWith(s, "store.")) {
    out.head = Reference::Head::Store;
    p = 6;
    // Only `:` ends a bare key, so `store.a.b` has the key `a.b` and store references never get
    // steps.
    if (!readName(s, p, ":", out.name, err)) return false;
    if (out.name.empty()) return err = "empty store key in " + s, false;
    if (p < s.size()) {
      // Compares the whole remainder, so `:strings` is refused too.
      if (s.compare(p, std::string::npos, ":string") != 0)
        return err = "after a store key only :string may follow: " + s, false;
      out.storeString = true;
      p = s.size();
    }
    return true;
  }
  struct Fixed {
    const char* prefix;
    Reference::Head head;
    std::vector<std::string> members;
  };
  static const Fixed fixed[] = {{"scene.", Reference::Head::Scene, {"name", "index"}},
                                {"time.", Reference::Head::Time, {"scale", "now", "frame"}},
                                {"audio.", Reference::Head::Audio, {"volume"}}};
  for (const Fixed& f : fixed) {
    if (!startsWith(s, f.prefix)) continue;
    out.head = f.head;
    p = std::strlen(f.prefix);
    size_t start = p;
    while (p < s.size() && isIdent(s[p])) ++p;
    out.name = s.substr(start, p - start);
    bool known = false;
    for (auto& m : f.members) known = known || m == out.name;
    if (!known) {
      std::string list;
      for (auto& m : f.members) list += (list.empty() ? "" : ", ") + std::string(f.prefix) + m;
      return err = "unknown reference " + s + " (known: " + list + ")", false;
    }
    // These members take no steps: `scene.name.x` fails with `.x` reported as unexpected.
    return noRest();
  }
  if (s.empty() || !isIdentStart(s[0])) return err = "bad reference " + (s.empty() ? std::string("(empty)") : s), false;
  out.head = Reference::Head::Class;
  while (p < s.size() && isIdent(s[p])) ++p;
  out.name = s.substr(0, p);
  if (p < s.size() && s[p] == '@') {
    ++p;
    out.pick = Reference::Pick::ByName;
    if (!readName(s, p, ".[", out.pickName, err)) return false;
    if (out.pickName.empty()) return err = "empty object name after @ in " + s, false;
  } else if (p < s.size() && s[p] == '#') {
    ++p;
    size_t start = p;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
    // Nine digits at most keep `std::stoll` from throwing on overflow; `start == p` catches a `#`
    // with no digits.
    if (start == p || p - start > 9) return err = "bad component number after # in " + s, false;
    out.pick = Reference::Pick::ByIndex;
    out.pickIndex = std::stoll(s.substr(start, p - start));
  }
  return rest();
}

// `pos` moves only on success, so after a failure it still points at the reference's first token.
bool parseReference(const std::vector<Token>& tokens, size_t& pos, Reference& out, std::string& err) {
  if (pos >= tokens.size()) return err = "a reference is missing", false;
  if (tokens[pos].text == "count") {
    if (pos + 2 >= tokens.size()) return err = "count needs two words: count tag|name|class X", false;
    const std::string& kind = tokens[pos + 1].text;
    if (kind != "tag" && kind != "name" && kind != "class")
      return err = "count " + kind + ": expected count tag|name|class X", false;
    out = Reference{};
    out.head = Reference::Head::Count;
    out.name = kind;
    const Token& what = tokens[pos + 2];
    // The lookup uses a quoted token's `str`, while the message text below keeps `text`.
    out.countWhat = what.quoted ? what.str : what.text;
    out.text = "count " + kind + " " + what.text;
    pos += 3;
    return true;
  }
  if (tokens[pos].quoted) return err = "expected a reference, found the string " + tokens[pos].text, false;
  if (!parseReferenceText(tokens[pos].text, out, err)) return false;
  ++pos;
  return true;
}

}  // namespace app
