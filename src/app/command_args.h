#pragma once
// Readers of a command's words, shared by the command handlers. Each returns
// false with `err` naming what was missing or wrong.

#include <string>
#include <vector>

#include "app/script_syntax.h"
#include "engine/scene/scene_object.h"

namespace app {

struct CommandResult;

CommandResult fail(std::string msg);
CommandResult ok();

// A number at t[i] (`what` names it in the error).
bool wantNumber(const std::vector<Token>& t, size_t i, const char* what, float& out, std::string& err);
// A duration, kept in double: `seconds 0.1` read as a float is a hair over
// 0.1 s and would cost a whole extra frame.
bool wantSeconds(const std::vector<Token>& t, size_t i, const char* what, double& out, std::string& err);
bool wantInt(const std::vector<Token>& t, size_t i, const char* what, int32_t& out, std::string& err);
// Nothing after t[i - 1].
bool noMore(const std::vector<Token>& t, size_t i, std::string& err);
// Whole frames covering `seconds` at `dt` per frame.
bool framesFor(double seconds, double dt, long long& n, std::string& err);
// The object a reference at t[i] ends on: an object, or a component's object;
// `i` moves past the reference.
bool resolveObject(const std::vector<Token>& t, size_t& i, eng::SceneObject*& out, std::string& err);

}  // namespace app
