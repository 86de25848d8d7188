#include "ambient/bomb.h"

#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"

void bomb::zoneEntered(eng::Collider& other) {
  eng::SceneObject& o = other.object();
  if (!o.compareTag("Player")) return;
  eng::logInfo("aaaaaaa");
  // The combat class belongs to the fighting framework; a build or an
  // object without it has nobody to kill.
  const eng::ClassInfo* combat = eng::classes().find("PlayerCombat");
  if (!combat) return;
  eng::Component* c = o.getComponent(*combat);
  const eng::OperationInfo* death = combat->operation("Death", 0);
  if (c && death) death->call(c, {});
}

void bomb::bind(eng::ClassBinder<bomb>&) {}
