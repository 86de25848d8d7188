/*
 * Splits a scenario line into tokens, turns a token into an engine value and writes values back in
 * the script's quoting. tokenize finds where tokens begin and end and decodes strings;
 * parseLiteral then decides what a token means and hands numbers, including the parts of a vector,
 * to parseNumber. Both parsers have three outcomes: true with a value, false with an error for
 * malformed text, and false without one for text that is no literal. No state is kept between
 * calls.
 */
#include "app/script_syntax.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/scene/scene_object.h"

namespace app {

namespace {
// Counting \r as space keeps a CRLF line ending out of the last token.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Expects text[pos] to be the opening quote and does not check it. On failure pos stays where it
// was, while out may hold the part decoded so far.
bool readQuoted(const std::string& text, size_t& pos, std::string& out, std::string& err) {
  size_t i = pos + 1;
  out.clear();
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\') {
      // A backslash as the last character has nothing to escape, so it ends up as an unterminated
      // string.
      if (i + 1 >= text.size()) break;
      char n = text[i + 1];
      if (n != '"' && n != '\\') {
        err = std::string("unknown escape \\") + n + " in a string (only \\\" and \\\\)";
        return false;
      }
      out += n;
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  err = "unterminated string";
  return false;
}

TokenizeResult tokenize(const std::string& line) {
  TokenizeResult r;
  size_t i = 0;
  while (i < line.size()) {
    if (isSpace(line[i])) {
      ++i;
      continue;
    }
    // Only here, at the start of a token, does # open a comment.
    if (line[i] == '#') break;
    Token t;
    size_t start = i;
    bool onlyString = line[i] == '"';
    while (i < line.size() && !isSpace(line[i])) {
      // Stepping over the whole string keeps spaces, # and parentheses inside it from ending or
      // changing the token.
      if (line[i] == '"') {
        size_t p = i;
        std::string s;
        if (!readQuoted(line, p, s, r.error)) return r;
        if (onlyString && start == i) t.str = s;
        i = p;
        continue;
      }
      // Jumps past the first ')', so the spaces in (1, 2, 3) stay inside the token. Groups do not
      // nest.
      if (line[i] == '(') {
        size_t close = line.find(')', i);
        if (close == std::string::npos) {
          r.error = "unclosed parenthesis";
          return r;
        }
        i = close + 1;
        continue;
      }
      ++i;
    }
    t.text = line.substr(start, i - start);
    // `"a"b` is one token but not one string.
    if (onlyString) {
      size_t p = 0;
      std::string s, e;
      // The string must end exactly where the token does: for `"a"b` p stops at 3 but the size is
      // 4, so quoted stays false.
      t.quoted = readQuoted(t.text, p, s, e) && p == t.text.size();
      if (t.quoted) t.str = s;
    }
    r.tokens.push_back(std::move(t));
  }
  return r;
}

// Checks the shape by hand before converting. Text without digits returns false and leaves err as
// it was, so callers pass it in empty.
bool parseNumber(const std::string& s, eng::Value& out, std::string& err) {
  if (s.empty()) return false;
  size_t i = 0;
  if (s[i] == '-' || s[i] == '+') ++i;
  size_t digits = 0;
  bool isFloat = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    isFloat = true;
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point are counted together: `.5` and `5.` pass, `.` and `-` do
  // not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    isFloat = true;
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exp = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
    if (exp == 0) {
      err = "bad number " + s;
      return false;
    }
  }
  if (i != s.size()) {
    // Starts like a number but goes on: a typo, not a reference.
    err = "bad number " + s;
    return false;
  }
  if (!isFloat) {
    int32_t v = 0;
    // from_chars takes a leading minus but not a plus, so the plus is skipped.
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) {
      err = "number " + s + " does not fit in an int";
      return false;
    }
    out = eng::Value(v);
    return true;
  }
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  // strtof gives infinity on overflow, so 1e39 is refused here.
  if (!std::isfinite(f)) {
    err = "number " + s + " does not fit in a float";
    return false;
  }
  out = eng::Value(f);
  return true;
}

bool parseLiteral(const Token& t, eng::Value& out, std::string& err) {
  err.clear();
  if (t.quoted) {
    out = eng::Value(t.str);
    return true;
  }
  const std::string& s = t.text;
  if (s == "true" || s == "false") {
    out = eng::Value(s == "true");
    return true;
  }
  if (s == "none") {
    out = eng::Value();
    return true;
  }
  {
    // Said about the value, not taken for a class name.
    std::string l;
    for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Dropping one sign catches -inf and +infinity too.
    if (!l.empty() && (l[0] == '-' || l[0] == '+')) l.erase(0, 1);
    if (l == "nan" || l == "inf" || l == "infinity") {
      err = s + " is not a finite number";
      return false;
    }
  }
  if (!s.empty() && s.front() == '(') {
    if (s.back() != ')') {
      err = "bad vector " + s;
      return false;
    }
    std::vector<float> parts;
    std::string inner = s.substr(1, s.size() - 2);
    size_t p = 0;
    while (true) {
      // For (1, 2) the inner text is `1, 2`: the first pass takes `1`, the second trims ` 2` to
      // `2` and finds no further comma. An empty part, as in (1,,2), fails in parseNumber.
      size_t comma = inner.find(',', p);
      std::string part = inner.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
      size_t a = part.find_first_not_of(" \t"), b = part.find_last_not_of(" \t");
      part = a == std::string::npos ? "" : part.substr(a, b - a + 1);
      eng::Value n;
      float f;
      std::string e;
      if (!parseNumber(part, n, e) || !n.toFloat(f)) {
        err = "bad vector " + s + (e.empty() ? "" : ": " + e);
        return false;
      }
      parts.push_back(f);
      if (comma == std::string::npos) break;
      p = comma + 1;
    }
    // The count alone picks the type. Four numbers become a colour, which coerceTo can later turn
    // into a quaternion.
    switch (parts.size()) {
      case 2:
        out = eng::Value(eng::Vec2{parts[0], parts[1]});
        return true;
      case 3:
        out = eng::Value(eng::Vec3{parts[0], parts[1], parts[2]});
        return true;
      case 4:
        out = eng::Value(eng::Rgba{parts[0], parts[1], parts[2], parts[3]});
        return true;
      default:
        err = "a vector has 2, 3 or 4 numbers: " + s;
        return false;
    }
  }
  if (!s.empty() &&
      (std::isdigit(static_cast<unsigned char>(s[0])) || ((s[0] == '-' || s[0] == '+' || s[0] == '.') && s.size() > 1)))
    return parseNumber(s, out, err);
  return false;
}

eng::Value coerceTo(const eng::TypeInfo& t, const eng::Value& v) {
  if (t.kind == eng::Kind::Quat)
    if (auto c = v.as<eng::Rgba>()) return eng::Value(eng::Quat{c->r, c->g, c->b, c->a});
  // `5` parses as an int, so a Float target needs it widened to 5.0 here.
  if (t.kind == eng::Kind::Float)
    if (auto i = v.as<int32_t>()) return eng::Value(static_cast<float>(*i));
  return v;
}

// Escapes just the two characters readQuoted can decode, so reading the result back gives s again.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string describe(const eng::Value& v) {
  if (auto s = v.as<std::string>()) return quoted(*s);
  return v.toString();
}

}  // namespace app
