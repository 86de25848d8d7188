/*
 * Holds the commands a line can name and looks them up. Each row gives the name, the pattern of
 * its arguments, a help text and the handler to run, so a new command needs a row here and a
 * handler declared in command_handlers.h. The table is the single list behind both functions, and
 * findCommand hands out pointers into it.
 */
#include "app/command_table.h"

#include "app/command_handlers.h"

namespace app {

const std::vector<Command>& commands() {
  // Built on the first call and constant from then on, so pointers to its rows stay valid until
  // the process ends. Two handlers serve two rows each, restartCommand for restart and crash,
  // clearRecordCommand for log and sound; they can tell the rows apart by t[0], so renaming such a
  // row means checking its handler too.
  static const std::vector<Command> table = {
      {"load", "NAME | INDEX", "load a scene now", loadCommand},
      {"frames", "N", "run N frames", framesCommand},
      {"seconds", "S", "run the frames of S seconds", secondsCommand},
      {"until", "CONDITION within S", "run frames until the condition holds", untilCommand},
      {"dt", "S", "set the frame duration", dtCommand},
      {"seed", "N", "reseed the random source", seedCommand},
      {"call", "REF ARG...", "call an operation (call UIManager.ShowMenu \"GameOver\")", callCommand},
      {"press", "REF | PATH | N", "tap the button on that object (the path or, at the terminal, the number show gives)",
       pressCommand},
      {"set", "REF VALUE", "set a field, static, member, time.scale, audio.volume", setCommand},
      {"store", "set KEY VALUE | clear", "write a stored value; empty the store", storeCommand},
      {"key", "down|up|tap NAME", "a keyboard key", keyCommand},
      {"mouse", "down|up|tap B | at X Y | over REF",
       "a mouse button; the mouse position; the pointer on the screen point of that object's position", mouseCommand},
      {"axis", "NAME V", "hold a named axis at V", axisCommand},
      {"button", "down|up NAME", "a named input button", buttonCommand},
      {"tilt", "X [Y Z]", "hold the phone tilted: the accelerometer in g (tilt steering: tilt 0.3 is a right turn)",
       tiltCommand},
      {"input", "ACTION",
       "fighting input (PUNCH, KICK, JUMP, DEFEND, WEAPONATTACK); keys J punch, K kick, Space jump, L defend, U "
       "weapon",
       inputCommand},
      {"move", "X Y", "fighting direction held (move 1 0 walks right, move 0 0 stops); keys arrows or WASD",
       moveCommand},
      {"contact", "A B", "a contact between two objects", contactCommand},
      {"zone", "enter|stay|exit T O", "object O in the trigger zone of T", zoneCommand},
      {"restart", "", "quit cleanly, then start again", restartCommand},
      {"crash", "", "crash (unsaved writes lost), then start again", restartCommand},
      {"log", "clear | on | off", "forget the logged lines; show or hide the game's diagnostic lines",
       clearRecordCommand},
      {"sound", "clear", "forget the played sounds", clearRecordCommand},
      {"print", "REF", "print a value", printCommand},
      {"show", "", "print the screen: texts, buttons, images, ads, the sounds since the last show", showCommand},
      {"expect", "REF OP VALUE [TOL]",
       "check a value, OP: == != < <= > >= ~; also log|nolog \"LINE\", logcount \"LINE\" OP N, sound|nosound "
       "CLIP, soundcount CLIP OP N, url \"ADDRESS\", urlcount OP N",
       expectCommand},
      {"help", "", "list the commands", helpCommand},
      {"quit", "", "end", quitCommand},
  };
  return table;
}

const Command* findCommand(std::string_view name) {
  // The match is exact and case-sensitive: load is found, Load and loa are not. The first match
  // wins, so a second row with the same name would never be reached.
  for (const Command& c : commands())
    if (c.name == name) return &c;
  // Null means an unknown name, which the caller must test for before using the row.
  return nullptr;
}

}  // namespace app
