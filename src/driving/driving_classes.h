#pragma once
// Registers the driving-mode classes with the engine's class registry.
// Safe to call more than once.

void registerDrivingClasses();
