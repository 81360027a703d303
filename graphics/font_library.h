// The FreeType library behind every typeface: opened (platform/libguard/freetype_library.h)
// when the first typeface is made and closed with the last, so that setup can be entered and
// left more than once. Callers hold a LibraryGuard around every FreeType call.
#pragma once

#include "platform/base/result.h"

struct FT_LibraryRec_;

namespace vorn::gfx::font_library {

Result<FT_LibraryRec_*> Acquire();
void Release();

}  // namespace vorn::gfx::font_library
