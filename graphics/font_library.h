// The FreeType library behind every typeface: made when the first typeface is made and
// released with the last, so that setup can be entered and left more than once. It registers
// only the modules the firmware links (TrueType, sfnt, PostScript names and the smooth
// renderer). Callers hold a LibraryGuard around every FreeType call.
#pragma once

#include "platform/base/result.h"

struct FT_LibraryRec_;

namespace vorn::gfx::font_library {

Result<FT_LibraryRec_*> Acquire();
void Release();

}  // namespace vorn::gfx::font_library
