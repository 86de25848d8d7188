/*
 * Gathers the objects tagged as obstacles, then gives each one that has a mesh a child showing the
 * same mesh on a separate layer. The child carries its own tag, so a search for "Obstacle" does
 * not find it.
 */
#include "driving/obstacles_main_cs.h"

#include "engine/data/layers.h"
#include "engine/render/renderer.h"

void ObstaclesMainCs::started() {
  obstacles.clear();
  for (eng::SceneObject* o : eng::engine().findAllWithTag("Obstacle")) obstacles.emplace_back(o);
  eyeCamLayer = eng::layerByName("EyeCamLayer");
  for (const auto& ref : obstacles) {
    eng::SceneObject* obstacle = ref.get();
    if (!obstacle) continue;
    // An obstacle without a mesh has nothing to draw for the other camera.
    eng::MeshFilter* filter = obstacle->getComponent<eng::MeshFilter>();
    if (!filter) continue;
    auto mesh = filter->mesh;
    eng::SceneObject& twin = eng::engine().createObject("DuplicatedObstacle");
    twin.setPosition(obstacle->position());
    twin.setRotation(obstacle->rotation());
    twin.setLocalScale(obstacle->localScale());
    // The pose is copied before this step; as a child the twin then moves with its obstacle.
    twin.setParent(obstacle, true);
    // No collider is added, so the twin brings no contacts of its own.
    twin.addComponent<eng::MeshFilter>().mesh = mesh;
    twin.addComponent<eng::Renderer>();
    twin.setLayer(eyeCamLayer);
    twin.setTag("DuplicatedObstacle");
  }
}

void ObstaclesMainCs::bind(eng::ClassBinder<ObstaclesMainCs>& b) {
  b.privateField("obstacles", &ObstaclesMainCs::obstacles).privateField("eyeCamLayer", &ObstaclesMainCs::eyeCamLayer);
}
