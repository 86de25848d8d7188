/*
 * Turns its object by one fixed step on each tick.
 */
#include "driving/vehicle_selection_rotation.h"

void VehicleSelectionRotation::tick() { object().rotate(eng::Vec3(0, 0, 0.1f)); }

void VehicleSelectionRotation::bind(eng::ClassBinder<VehicleSelectionRotation>&) {}
