#pragma once
// The state-machine animator's parameter side. Game code drives animation by
// naming parameters and states; there is no state graph behind them, so any
// name is accepted and nothing consumes a trigger: it stays set until
// `resetTrigger`. What was set, and how often, is kept for tests and the
// scenario runner (`.trigger.NAME`, `.param.NAME`). Sets are kept whether or
// not the animator is enabled.

#include <map>
#include <string>

#include "engine/reflect/class_info.h"

namespace eng {

class Animator : public Component {
 public:
  float speed = 1;

  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  void setBool(const std::string& name, bool value);
  void setFloat(const std::string& name, float value);
  void setInteger(const std::string& name, int32_t value);
  // A parameter never set, or set as another kind, reads false / 0.
  bool getBool(const std::string& name) const;
  float getFloat(const std::string& name) const;
  int32_t getInteger(const std::string& name) const;
  bool isTriggerSet(const std::string& name) const;

  // Jumps to a state by name.
  void play(const std::string& state);
  // Empty before the first `play`.
  const std::string& currentState() const { return state_; }
  // Times `play(state)` was called.
  int playCount(const std::string& state) const;

  // Times `setTrigger(name)` was called.
  int triggerCount(const std::string& name) const;
  // Times any setter was called for `name` (triggers included; resets not).
  int setCount(const std::string& name) const;
  // The current value: a bool (triggers: set or not), float or int; none
  // when never set.
  Value param(const std::string& name) const;
  // `trigger.NAME` (times set) and `param.NAME` (the value) for readers by name.
  bool triggerValue(const std::string& name, Value& out, std::string&) const {
    out = Value(static_cast<int32_t>(triggerCount(name)));
    return true;
  }
  bool paramValue(const std::string& name, Value& out, std::string&) const {
    out = param(name);
    return true;
  }

  static void bind(ClassBinder<Animator>& b);

 private:
  struct Param {
    Value value;
    int sets = 0;
    int triggers = 0;
  };
  Param& touch(const std::string& name);
  const Param* find(const std::string& name) const;

  std::map<std::string, Param> params_;
  std::string state_;
  std::map<std::string, int> plays_;
};

}  // namespace eng
