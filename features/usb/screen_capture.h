// F12: the screen as it was when the key was pressed, saved as a BMP file on a USB drive chosen
// from a list. It works on every page and inside dialogs; a dialog open at the time stays open,
// with its texts and its question unanswered.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::features {

// The hot key's handler.
void ScreenCaptureKey();

pages::PageItem* CaptureChooserTree();
void ScreenCaptureRelease();

}  // namespace vorn::features
