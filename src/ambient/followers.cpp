/*
 * Each script looks its target up by tag once, in started, and keeps it in a reference. The ticks
 * of members and spectators then turn towards that reference through the shared turnTowards, while
 * childscript works by parenting alone and needs no tick.
 */
#include "ambient/followers.h"

#include "engine/math/quat.h"

namespace {

// Turns `self` towards `target` by the fraction `t` of the way (full 3D
// direction, world up).
void turnTowards(eng::SceneObject& self, const eng::SceneObject& target, float t) {
  eng::Quat look = eng::Quat::lookRotation(target.position() - self.position());
  self.setRotation(eng::Quat::slerp(self.rotation(), look, t));
}

}  // namespace

void clanmememberai::started() {
  eng::SceneObject& me = object();
  anim = me.getComponent<eng::Animation>();
  navmesh = me.getComponent<eng::NavAgent>();
  if (me.compareTag("hen")) {
    player = eng::engine().findWithTag("Player");
  } else {
    player = eng::engine().findWithTag("hen");
    // Each member not tagged "hen" adds one to the stored "chick" count as it starts; a hen and
    // three others raise it by 3.
    eng::SaveStore& s = eng::store();
    s.setInt("chick", s.getInt("chick") + 1);
  }
}

void clanmememberai::tick() {
  eng::NavAgent* agent = navmesh.get();
  if (!agent) return;
  // Chosen before the target check, so a member without a target still animates.
  if (eng::Animation* a = anim.get()) a->play(agent->velocity().length() < kWalkSpeed ? "idle" : "walk");
  eng::SceneObject* target = player.get();
  if (!target) return;
  agent->setDestination(target->position());
  // The fraction applies to the angle still left: at 1/60 s it is about 0.008 per frame, so the
  // turn slows as it closes.
  turnTowards(object(), *target, 0.5f * eng::gameTime().deltaTime());
}

void clanmememberai::bind(eng::ClassBinder<clanmememberai>& b) {
  b.field("navmesh", &clanmememberai::navmesh)
      .field("player", &clanmememberai::player)
      .field("walk", &clanmememberai::walk)
      .field("idle", &clanmememberai::idle)
      .privateField("anim", &clanmememberai::anim);
}

void cheringpeople::started() {
  player = eng::engine().findWithTag("Player");
  speed = 1.0f;
}

void cheringpeople::tick() {
  if (eng::SceneObject* p = player.get()) turnTowards(object(), *p, speed * eng::gameTime().deltaTime());
}

void cheringpeople::bind(eng::ClassBinder<cheringpeople>& b) {
  b.field("player", &cheringpeople::player).field("speed", &cheringpeople::speed);
}

void childscript::started() {
  eng::SceneObject* p = eng::engine().findWithTag("Player");
  Player = p;
  // Parenting to itself or to its own descendant would close a loop in the hierarchy.
  if (p && p != &object() && !p->isChildOf(object())) object().setParent(p, true);
}

void childscript::bind(eng::ClassBinder<childscript>& b) { b.field("Player", &childscript::Player); }
