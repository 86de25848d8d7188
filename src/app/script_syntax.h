#pragma once
// The words of a scenario line: tokens, literals and their text forms.
//
// Tokens are separated by spaces. A string is in double quotes with `\"` and
// `\\` escapes; a parenthesised group such as `(1, 2, 3)` is one token; a `#`
// at the start of the line or after a space, outside a string, starts a
// comment. A quote or parenthesis may sit inside a longer token
// (`Button@"Main Camera".enabled`).

#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace app {

struct Token {
  std::string text;     // as written, quotes included
  bool quoted = false;  // the whole token is one string literal
  std::string str;      // the decoded string when `quoted`
};

struct TokenizeResult {
  std::vector<Token> tokens;
  std::string error;  // empty on success
};

TokenizeResult tokenize(const std::string& line);

// Decodes the string literal starting at `text[pos]` (a `"`); on success
// `pos` is just past the closing quote.
bool readQuoted(const std::string& text, size_t& pos, std::string& out, std::string& err);

// A literal: number, `true`/`false`, string, `(a, b[, c[, d]])` or `none`.
// Returns false with `err` empty when the token is not a literal at all
// (it may be a reference), and false with `err` set when it looks like one but
// is malformed (`(1, x)`, `1e999`).
bool parseLiteral(const Token& t, eng::Value& out, std::string& err);
// Numbers only: 12, -3, 0.5, 1e-3 (int when written without point or exponent).
bool parseNumber(const std::string& s, eng::Value& out, std::string& err);

// Converts a scripted value to what a field or parameter of type `t` holds
// where the script cannot say it directly: a 4-tuple is read as a colour and
// becomes a quaternion for a Quat. Anything else is returned unchanged.
eng::Value coerceTo(const eng::TypeInfo& t, const eng::Value& v);

// A string in the script's own quoting.
std::string quoted(const std::string& s);
// A value as the runner prints it.
std::string describe(const eng::Value& v);

}  // namespace app
