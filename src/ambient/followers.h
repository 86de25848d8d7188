#pragma once
// Characters that keep to someone: clan members that follow on the
// navigation mesh, spectators that turn to face the player, and a carried
// object that rides on the player.
//
// The player is the first object tagged "Player", the hen the first tagged
// "hen", both found at start. A member or spectator without its target (or
// its agent) stands still; a child without a player stays where it is.

#include "engine/animation/animation.h"
#include "engine/engine.h"
#include "engine/navigation/nav_agent.h"

// A follower: the hen follows the player, every other member follows the
// hen. Plays "idle" or "walk" by its speed and turns slowly to its target.
class clanmememberai : public eng::ScriptComponent {
 public:
  // Below this speed a member plays "idle".
  static constexpr float kWalkSpeed = 0.15f;

  eng::Ref<eng::NavAgent> navmesh;    // replaced at start by its own object's agent
  eng::Ref<eng::SceneObject> player;  // the followed target, replaced at start
  eng::Ref<eng::Animation> walk;      // held for the scene
  eng::Ref<eng::Animation> idle;      // held for the scene

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<clanmememberai>& b);

 private:
  eng::Ref<eng::Animation> anim;
};

// A spectator: stays in place and turns smoothly to face the player.
class cheringpeople : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> player;
  float speed = 1.0f;  // set to 1 at start, whatever the scene holds

  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<cheringpeople>& b);
};

// An object (a hat, a lantern) that becomes the player's child at start,
// keeping its place in the world, and from then moves and turns with it.
class childscript : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> Player;

  void started() override;

  static void bind(eng::ClassBinder<childscript>& b);
};
