// The identities of the container classes that other code tells apart with IsKindOf (a record's
// address is the identity; its name is for people reading a dump).
#pragma once

#include "toolkit/view/view_controller.h"

namespace vorn::pages {

extern const toolkit::ClassIdentity kHorizontalListIdentity;
extern const toolkit::ClassIdentity kVornSetupPageIdentity;
extern const toolkit::ClassIdentity kPageContainerIdentity;
extern const toolkit::ClassIdentity kVerticalListIdentity;
extern const toolkit::ClassIdentity kTreeNodeIdentity;

}  // namespace vorn::pages
