#include "pages/widgets/controls/control_services.h"

namespace vorn::pages {

ControlServices& Services() {
  static ControlServices services;
  return services;
}

}  // namespace vorn::pages
