#pragma once
// Characters that walk the navigation mesh on their own: a wanderer that
// picks random reachable goals, and a hero that walks to the clicked point.

#include "engine/engine.h"
#include "engine/navigation/nav_agent.h"

// Whenever it has no path, the wanderer picks a point within about 50 units
// (a random point in a ball of radius 50 round it, moved to the nearest
// point of the first navigation area within 50 units) and walks there. When
// the mesh has no such point the sampling gives no place to go; the agent
// refuses that goal and the wanderer draws again at the next physics step.
class randommove : public eng::ScriptComponent {
 public:
  static constexpr float kRange = 50.0f;
  static constexpr int kAreaMask = 1;

  void physicsTick() override;

  static void bind(eng::ClassBinder<randommove>& b);

 private:
  // The agent on its own object, found when first needed.
  eng::NavAgent* Agent();
  void RandomBot();

  eng::Ref<eng::NavAgent> m_Agent;
};

// Walks its object's agent to the point of the first collider under the
// pointer when the primary mouse button goes down (a ray from the main
// camera through the mouse position, at any distance, on the default
// ray-cast layers). A click that hits nothing changes nothing.
class HeroControl : public eng::ScriptComponent {
 public:
  void started() override;
  void tick() override;

  static void bind(eng::ClassBinder<HeroControl>& b);

 private:
  eng::Ref<eng::NavAgent> agent;
};
