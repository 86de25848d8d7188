#pragma once
// Registers the driving mode's front screens with the class registry: the
// splash, the main menu and its steering settings, the level screen, the
// garage and the showroom list. Safe to call more than once.

void registerDrivingFrontClasses();
