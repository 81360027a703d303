#include "pages/front/gui_state.h"

namespace vorn::pages {

GuiState& Gui() {
  static GuiState state;
  return state;
}

}  // namespace vorn::pages
