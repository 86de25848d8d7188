/*
 * Both characters only choose destinations; the agent on their own object does the walking.
 * randommove draws a goal in the physics step, while HeroControl answers a mouse press in the
 * frame tick.
 */
#include "ambient/walkers.h"

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

eng::NavAgent* randommove::Agent() {
  // The lookup repeats while the reference is empty, so an agent added later is still found.
  if (!m_Agent) m_Agent = object().getComponent<eng::NavAgent>();
  return m_Agent.get();
}

void randommove::physicsTick() {
  eng::NavAgent* a = Agent();
  if (a && !a->hasPath()) RandomBot();
}

void randommove::RandomBot() {
  // From (10, 0, 0), a draw of (0.2, 0, -0.4) gives the point (20, 0, -20), which is then moved
  // onto the mesh.
  eng::Vec3 point = eng::random().insideUnitSphere() * kRange + object().position();
  eng::NavMeshHit hit;
  eng::samplePosition(point, hit, kRange, kAreaMask);
  // The sample's success is left unchecked: a failed sample's infinite point
  // is refused by the agent, so the next physics step draws again.
  if (eng::NavAgent* a = Agent()) a->setDestination(hit.position);
}

void randommove::bind(eng::ClassBinder<randommove>& b) { b.privateField("m_Agent", &randommove::m_Agent); }

void HeroControl::started() { agent = object().getComponent<eng::NavAgent>(); }

void HeroControl::tick() {
  if (!eng::input().getMouseButtonDown(0)) return;
  eng::Camera* cam = eng::mainCamera();
  eng::NavAgent* a = agent.get();
  if (!cam || !a) return;
  eng::Vec3 mouse = eng::input().mousePosition();
  eng::Ray ray = cam->screenPointToRay({mouse.x, mouse.y});
  eng::RaycastHit hit;
  if (eng::physics().raycast(ray, eng::kInfinity, eng::PhysicsWorld::defaultPickMask(), hit))
    a->setDestination(hit.point);
}

void HeroControl::bind(eng::ClassBinder<HeroControl>& b) { b.privateField("agent", &HeroControl::agent); }
