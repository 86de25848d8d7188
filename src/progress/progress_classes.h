#pragma once
// Registers the saved-progress classes with the engine's class registry.
// Safe to call more than once.

void registerProgressClasses();
