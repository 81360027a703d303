#include "pages/widgets/class_identities.h"

namespace vorn::pages {

const toolkit::ClassIdentity kHorizontalListIdentity{u"CHorizontalListContainer"};
const toolkit::ClassIdentity kVornSetupPageIdentity{u"CVornSetupPageContainer"};
const toolkit::ClassIdentity kPageContainerIdentity{u"CPageContainer"};
const toolkit::ClassIdentity kVerticalListIdentity{u"CVerticalListContainer"};
const toolkit::ClassIdentity kTreeNodeIdentity{u"CTreeNodeContainer"};

}  // namespace vorn::pages
