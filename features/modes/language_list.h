// The language list of the top bars' language button: a drop-down of the setup languages that
// switches the setup language at once and redraws the open pages. One list exists at a time; the
// caller places its view below the button.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::features {

// Drops an earlier list and shows a new one (no focus item).
void LanguageListOpen();
// The list box's callback: a fill request (index -1) lists the languages with the current one
// selected; any other index chooses that language.
void LanguageListEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);

pages::PageItem* LanguageListRoot();
void LanguageListRelease();

}  // namespace vorn::features
