// What the front end's screens share while it runs: the page every dialog returns to and its
// focus, the dialog in progress and its answer. The front end owns it; it is reset at each entry.
#pragma once

#include <cstdint>

#include "pages/tree/page_item.h"

namespace vorn::pages {

enum class DialogAnswer : uint8_t { Ok = 0, Cancel = 1 };  // Ok or Yes; Cancel or No

struct GuiState {
  PageItem* mainPage = nullptr;                  // GuiMainPage
  const ItemDescriptor* mainFocus = nullptr;     // GuiMainFocus
  bool dialogActive = false;                     // GuiDialogActive: only F12 of the hot keys acts
  bool dialogSinglePass = false;                 // DialogSinglePass: the modal loop ends after one pass
  DialogAnswer dialogResult = DialogAnswer::Ok;  // DialogResult
  bool liveRefreshAllowed = true;                // LiveRefreshAllowed
  uint32_t popupChoice = 0;                      // PopupChoice: the row a popup list's user chose
  bool popupChosen = false;                      // PopupChosen: a row was chosen while a dialog ran
  bool valueCommitInProgress = false;            // ValueCommitInProgress: the rows refresh after a write
  // FocusTrailView: the view that last gained the focus, passed up through the containers.
  toolkit::WeakPtr<toolkit::CView> focusTrail;
  bool quitRequested = false;
  bool settingsChanged = false;  // the front end resets the system at its end
};

GuiState& Gui();

}  // namespace vorn::pages
