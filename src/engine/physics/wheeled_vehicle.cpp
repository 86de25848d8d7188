/*
 * Connects a wheeled vehicle component to the physics core and answers questions about its motion
 * and wheels. enabled() and disabled() add and remove the vehicle, and rec_ leads to the Bullet
 * vehicle once that is built. Wheel queries go through builtWheel and fall back to the object's
 * own pose or to no contact when it returns null.
 */
#include "engine/physics/wheeled_vehicle.h"

#include "engine/core/assert.h"
#include "engine/physics/internal/physics_core.h"

namespace eng {

WheeledVehicle::~WheeledVehicle() {
  if (rec_) rec_->core->removeVehicle(*this);
}

void WheeledVehicle::enabled() {
  if (!Engine::exists()) return;
  if (PhysicsWorld* w = engine().service<PhysicsWorld>()) w->core().addVehicle(*this);
}

void WheeledVehicle::disabled() {
  if (rec_) rec_->core->removeVehicle(*this);
}

// Projects the Rigidbody's velocity on the forward axis, so sideways sliding does not count: a
// velocity of (3, 0, 4) with forward +z gives 4. Needs no built vehicle, only a Rigidbody on the
// same object.
float WheeledVehicle::speed() const {
  const Rigidbody* rb = object().getComponent<Rigidbody>();
  return rb ? Vec3::dot(rb->velocity(), object().forward()) : 0.0f;
}

float WheeledVehicle::speedKmh() const { return speed() * 3.6f; }

namespace {
// The wheel list can grow before the vehicle is rebuilt: with 6 settings and 4 built wheels, index
// 5 is valid for callers but yields null here. Callers check for a negative index.
const btWheelInfo* builtWheel(const detail::VehicleRec* rec, int i) {
  if (!rec || !rec->bt || i >= rec->bt->getNumWheels()) return nullptr;
  return &rec->bt->getWheelInfo(i);
}
}  // namespace

bool WheeledVehicle::wheelInContact(int i) const {
  ENG_ASSERT(i >= 0 && i < wheelCount(), "wheel index out of range");
  const btWheelInfo* w = builtWheel(rec_, i);
  return w && w->m_raycastInfo.m_isInContact;
}

int WheeledVehicle::wheelsInContact() const {
  int n = 0;
  for (int i = 0; i < wheelCount(); ++i) n += wheelInContact(i) ? 1 : 0;
  return n;
}

Vec3 WheeledVehicle::wheelPosition(int i) const {
  ENG_ASSERT(i >= 0 && i < wheelCount(), "wheel index out of range");
  if (const btWheelInfo* w = builtWheel(rec_, i)) return detail::fromBt(w->m_worldTransform.getOrigin());
  // Rotated and offset but not scaled, as connection points are given in unscaled metres.
  return object().position() + object().rotation() * wheels[static_cast<size_t>(i)].connectionPoint;
}

Quat WheeledVehicle::wheelRotation(int i) const {
  ENG_ASSERT(i >= 0 && i < wheelCount(), "wheel index out of range");
  if (const btWheelInfo* w = builtWheel(rec_, i)) return detail::fromBt(w->m_worldTransform.getRotation());
  return object().rotation();
}

void WheeledVehicle::bind(ClassBinder<WheeledVehicle>& b) {
  b.field("wheels", &WheeledVehicle::wheels)
      .field("engineForce", &WheeledVehicle::engineForce)
      .field("brake", &WheeledVehicle::brake)
      .field("steering", &WheeledVehicle::steering)
      .property("speed", &WheeledVehicle::speed)
      .property("speedKmh", &WheeledVehicle::speedKmh)
      .property("wheelsInContact", &WheeledVehicle::wheelsInContact);
}

}  // namespace eng
