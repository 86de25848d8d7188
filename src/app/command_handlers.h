#pragma once
// The handlers of the command table, by family. Each takes the session and
// the line's tokens (t[0] is the command's name).

#include <vector>

#include "app/script_syntax.h"

namespace app {

class Session;
struct CommandResult;
using Tokens = std::vector<Token>;

// commands_run.cpp: scenes, time, the app's life, the session itself
CommandResult loadCommand(Session& s, const Tokens& t);
CommandResult framesCommand(Session& s, const Tokens& t);
CommandResult secondsCommand(Session& s, const Tokens& t);
CommandResult untilCommand(Session& s, const Tokens& t);
CommandResult dtCommand(Session& s, const Tokens& t);
CommandResult seedCommand(Session& s, const Tokens& t);
CommandResult restartCommand(Session& s, const Tokens& t);  // restart and crash
CommandResult helpCommand(Session& s, const Tokens& t);
CommandResult quitCommand(Session& s, const Tokens& t);

// commands_world.cpp: the objects and their components
CommandResult callCommand(Session& s, const Tokens& t);
CommandResult pressCommand(Session& s, const Tokens& t);
CommandResult setCommand(Session& s, const Tokens& t);
CommandResult contactCommand(Session& s, const Tokens& t);
CommandResult zoneCommand(Session& s, const Tokens& t);

// commands_input.cpp: the input service
CommandResult keyCommand(Session& s, const Tokens& t);
CommandResult mouseCommand(Session& s, const Tokens& t);
CommandResult axisCommand(Session& s, const Tokens& t);
CommandResult buttonCommand(Session& s, const Tokens& t);
CommandResult inputCommand(Session& s, const Tokens& t);
CommandResult moveCommand(Session& s, const Tokens& t);
CommandResult tiltCommand(Session& s, const Tokens& t);

// commands_records.cpp: the store, the records, what is shown and expected
CommandResult storeCommand(Session& s, const Tokens& t);
CommandResult clearRecordCommand(Session& s, const Tokens& t);  // log clear, sound clear
CommandResult printCommand(Session& s, const Tokens& t);
CommandResult showCommand(Session& s, const Tokens& t);
CommandResult expectCommand(Session& s, const Tokens& t);

}  // namespace app
