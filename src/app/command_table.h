#pragma once
// The commands of `game run`, the terminal and the demo: one row each (name,
// usage, what it does, handler). `help` prints the rows in order.
//
// Adding a command is one row in command_table.cpp and its handler (in the
// commands_*.cpp file of its family, declared in command_handlers.h). A
// handler reads its words with the helpers of command_args.h and answers
// `ok()` or `fail("why")`.

#include <string_view>
#include <vector>

#include "app/script_syntax.h"

namespace app {

class Session;
struct CommandResult;

// `t[0]` is the command's own name.
using CommandHandler = CommandResult (*)(Session& s, const std::vector<Token>& t);

struct Command {
  std::string_view name;
  std::string_view usage;  // the words after the name, as `help` shows them
  std::string_view does;
  CommandHandler run;
};

// Every command, in `help` order.
const std::vector<Command>& commands();
// Null when no command has that name.
const Command* findCommand(std::string_view name);

}  // namespace app
