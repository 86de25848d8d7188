#pragma once
// The game's rules inside the fighting framework, installed into its hooks
// by the fighting module: the player's death writes "levelfailed"; a weapon
// picked up gets the stored uses of its kind; the game-over and
// level-complete routines pay, record and show the level-end screens; units
// tagged "clanmember" follow without attacking.

#include "engine/time/routine.h"
#include "packages/brawler/enemy_ai.h"
#include "packages/brawler/enemy_waves.h"
#include "packages/brawler/player_combat.h"
#include "packages/brawler/weapon.h"

namespace fighting {

// Fills the framework's hooks of the current engine.
void installFightRules();

// Adds the stored uses of the weapon's kind, told by the exact name of its
// hand template's root; logs the kind's line. Other names get nothing.
void equipBonus(brawler::Weapon& weapon);
// The follow-only decision step of a "clanmember"; false for other units.
bool clanmemberStep(brawler::EnemyAI& ai);

eng::TimedRoutine levelComplete(brawler::EnemyWaves* waves);
eng::TimedRoutine gameOver();

}  // namespace fighting
