#include "pages/front/front_links.h"

namespace vorn::pages {

FrontEndLinks& FrontLinks() {
  static FrontEndLinks links;
  return links;
}

}  // namespace vorn::pages
