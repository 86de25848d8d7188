#pragma once
// `expect` conditions (also the condition of `until`): comparisons of a
// reference with a value or another reference, and checks of the log, the
// played sounds and the opened web addresses.

#include <string>
#include <vector>

#include "app/reference.h"

namespace app {

// A literal value or a reference read when the condition is checked.
struct Operand {
  bool isRef = false;
  Reference ref;
  eng::Value literal;
  std::string text;
};

bool parseOperand(const std::vector<Token>& tokens, size_t& pos, Operand& out, std::string& err);
bool evalOperand(const Operand& o, eng::Value& out, std::string& err);

struct Expectation {
  enum class Kind { Compare, Log, NoLog, LogCount, Sound, SoundCount, NoSound, Url, UrlCount };
  Kind kind = Kind::Compare;
  Reference lhs;
  std::string op;  // == != < <= > >= ~
  Operand rhs;     // the value compared with; the count of *count forms
  bool hasTol = false;
  Operand tol;
  std::string text;  // the log line or web address
  Operand clip;      // sound forms
};

// Parses tokens[pos..] to the end of the line.
bool parseExpectation(const std::vector<Token>& tokens, size_t pos, Expectation& out, std::string& err);

struct Verdict {
  bool holds = false;
  std::string message;  // "expected ..., found ..." or why it could not be checked
};
// `explain` false: a condition that is checked but does not hold gets no
// message (an `until` still waiting asks every frame; it asks again with
// `explain` for the message when it gives up).
Verdict evaluate(const Expectation& e, bool explain = true);

// Compares two values; false with `err` when they cannot be compared by `op`.
bool compareValues(const eng::Value& a, const std::string& op, const eng::Value& b, float tol, bool& holds,
                   std::string& err);

}  // namespace app
