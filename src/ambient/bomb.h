#pragma once
// A kill zone: a trigger volume that ends the fighting player on contact.
//
// Anything tagged "Player" that enters writes "aaaaaaa" to the log; a player
// of the fighting framework then dies through its health's death handling
// (the combat's death sound and animation, enemies told, the game-over
// routine). A player without it (a hero of the ambient scenes) only gets the
// log line.

#include "engine/engine.h"

class bomb : public eng::ScriptComponent {
 public:
  void zoneEntered(eng::Collider& other) override;

  static void bind(eng::ClassBinder<bomb>& b);
};
