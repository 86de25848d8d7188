#include "engine/ui/button.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/engine.h"

namespace eng {

namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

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
  if (ri.ec == std::errc() && ri.ptr == e) {
    out = Value(i);
    return true;
  }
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

bool Button::parseBinding(const std::string& text, Binding& out, std::string& err) {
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

void Button::report(size_t index, const std::string& text, const std::string& why) const {
  logError("Button " + object().path() + ": binding " + std::to_string(index + 1) + " \"" + text + "\": " + why);
}

void Button::refreshBindings() {
  if (parsed_ && parsedFrom_ == bindings) return;
  auto list = std::make_shared<std::vector<Binding>>();
  list->reserve(bindings.size());
  for (size_t i = 0; i < bindings.size(); ++i) {
    Binding b;
    std::string err;
    if (!parseBinding(bindings[i], b, err)) {
      report(i, bindings[i], err);
      b.cls = nullptr;
      b.op = nullptr;
      b.args.clear();
    }
    list->push_back(std::move(b));
  }
  parsed_ = std::move(list);
  parsedFrom_ = bindings;
}

bool Button::press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  refreshBindings();
  std::shared_ptr<const std::vector<Binding>> list = parsed_;
  Ref<Component> self(this);
  for (size_t i = 0; i < list->size(); ++i) {
    const Binding& b = (*list)[i];
    if (!b.op) continue;
    Component* target = nullptr;
    if (!b.op->isStatic) {
      target = object().getComponent(*b.cls);
      if (!target) target = engine().findComponent(*b.cls);
      if (!target) {
        report(i, b.text, "no " + b.cls->name + " component in the loaded scenes");
        continue;
      }
    }
    std::string err;
    if (!invoke(*b.op, target, b.args, nullptr, err)) report(i, b.text, err);
    // A binding may load a scene at once, which takes this button with it.
    if (!self) return true;
  }
  // Copied: a listener may add listeners.
  std::vector<std::function<void()>> listeners = onClick;
  for (auto& f : listeners) {
    if (f) f();
    if (!self) break;
  }
  return true;
}

}  // namespace eng
