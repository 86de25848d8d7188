#include "fighting/fight_sounds.h"

#include "engine/engine.h"

namespace fighting {

void playSfx(const std::string& name) {
  // Reached by its registered name, so the screens need not know where the
  // framework keeps its player.
  const eng::ClassInfo* cls = eng::classes().find("AudioPlayer");
  if (!cls) return;
  const eng::OperationInfo* op = cls->operation("PlaySFX", 1);
  eng::Component* player = eng::engine().findComponent(*cls);
  if (!op || !player) return;
  std::string err;
  if (!eng::invoke(*op, player, {eng::Value(name)}, nullptr, err)) eng::logError("playSfx: " + err);
}

}  // namespace fighting
