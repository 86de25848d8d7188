/*
 * Adds StaticVariables to the engine's class registry under its own name.
 */
#include "progress/progress_classes.h"

#include "progress/static_variables.h"

void registerProgressClasses() { eng::classes().add<StaticVariables>("StaticVariables"); }
