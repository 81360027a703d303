// The text-entry dialog: a title, a prompt and one edit box with "Ok" and "Cancel", for the setup
// services and the overclocking profiles to ask for a name. Ok commits the typed text into the
// caller's text; Cancel leaves it as it was.
#pragma once

#include <cstddef>
#include <string>

#include "pages/tree/page_item.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::features {

// Runs the dialog. With a handle the title and prompt are that package's strings of the tokens;
// without one, the texts of the last call that had one (at first "Edit Box" and "Please
// input.............."). The entry starts with `text` and takes at most `limit` characters.
void TextEntryDialogShow(efi::HiiHandle handle, efi::StringId title, efi::StringId prompt, std::u16string& text,
                         size_t limit);

bool BuildTextEntryTree();
pages::PageItem* TextEntryTree();
void TextEntryRelease();

}  // namespace vorn::features
