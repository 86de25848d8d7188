/*
 * Turns binding text into a checked call and later carries it out. The text is split into tokens,
 * the optional third token becomes a typed value, and the class registry supplies the class and
 * operation that fit. callBinding then needs no parsing: it picks a target component and invokes
 * the stored operation with the stored arguments.
 */
#include "engine/scene/bindings.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/engine.h"

namespace eng {

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits at white space, except inside quotes. `quoted` is kept because the text alone cannot tell
// "3" in quotes, a string, from a bare 3, an int. An empty quoted string still yields a token.
bool tokenize(const std::string& s, std::vector<Token>& out, std::string& err) {
  size_t i = 0;
  while (i < s.size()) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    Token t;
    if (s[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char c = s[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash escapes only a quote or another backslash; before any other character it
        // stays in the text.
        if (c == '\\' && i < s.size() && (s[i] == '"' || s[i] == '\\')) c = s[i++];
        t.text += c;
      }
      if (!closed) {
        err = "unterminated quoted string";
        return false;
      }
      if (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) {
        err = "text right after a closing quote";
        return false;
      }
    } else {
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) t.text += s[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

bool parseArgument(const Token& t, Value& out, std::string& err) {
  if (t.quoted) {
    out = Value(t.text);
    return true;
  }
  if (t.text == "true" || t.text == "false") {
    out = Value(t.text == "true");
    return true;
  }
  const char* b = t.text.data();
  const char* e = b + t.text.size();
  int32_t i = 0;
  auto ri = std::from_chars(b, e, i);
  // The whole token must be used up: for 2.5 the int parse stops at the point, so the float parse
  // below takes it.
  if (ri.ec == std::errc() && ri.ptr == e) {
    out = Value(i);
    return true;
  }
  // Reported here so that 3000000000 does not quietly become a rounded float.
  if (ri.ec == std::errc::result_out_of_range) {
    err = "argument " + t.text + " does not fit an int";
    return false;
  }
  float f = 0;
  auto rf = std::from_chars(b, e, f);
  if (rf.ec == std::errc() && rf.ptr == e && std::isfinite(f)) {
    out = Value(f);
    return true;
  }
  err = "argument " + t.text + " is not an int, a float, a quoted string, true or false";
  return false;
}

}  // namespace

bool parseBinding(const std::string& text, Binding& out, std::string& err) {
  // `op` stays null until the last check has passed, so a binding that failed to parse is refused
  // by callBinding.
  out = Binding{};
  out.text = text;
  std::vector<Token> tokens;
  if (!tokenize(text, tokens, err)) return false;
  if (tokens.size() < 2 || tokens.size() > 3 || tokens[0].quoted || tokens[1].quoted) {
    err = "expected \"Class operation [argument]\"";
    return false;
  }
  const ClassInfo* cls = classes().find(tokens[0].text);
  if (!cls) {
    err = "unknown class \"" + tokens[0].text + "\"";
    return false;
  }
  if (tokens.size() == 3) {
    Value v;
    if (!parseArgument(tokens[2], v, err)) return false;
    out.args.push_back(std::move(v));
  }
  // Operations are looked up by name and argument count, so the argument has to be parsed first.
  const OperationInfo* op = cls->operation(tokens[1].text, out.args.size());
  if (!op) {
    err = cls->hasOperation(tokens[1].text)
              ? cls->name + "." + tokens[1].text + " does not take " + std::to_string(out.args.size()) + " argument(s)"
              : "class " + cls->name + " has no operation \"" + tokens[1].text + "\"";
    return false;
  }
  if (!checkArguments(*op, out.args, err)) return false;
  out.cls = cls;
  out.op = op;
  return true;
}

bool callBinding(const Binding& b, SceneObject& owner, std::string& err) {
  if (!b.op) return err = "the binding cannot be called", false;
  Component* target = nullptr;
  // A static operation goes to invoke with a null target.
  if (!b.op->isStatic) {
    target = owner.getComponent(*b.cls);
    if (!target) target = engine().findComponent(*b.cls);
    if (!target) return err = "no " + b.cls->name + " component in the loaded scenes", false;
  }
  return invoke(*b.op, target, b.args, nullptr, err);
}

}  // namespace eng
