/*
 * Registers the label, picture and button classes by name.
 */
#include "engine/ui/ui.h"

namespace eng {

void registerUiClasses() {
  classes().add<Text>("Text");
  classes().add<Image>("Image");
  classes().add<Button>("Button");
}

}  // namespace eng
