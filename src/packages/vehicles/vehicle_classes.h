#pragma once
// Registers the vehicle package's classes with the engine's class registry.
// Safe to call more than once.

void registerVehicleClasses();
