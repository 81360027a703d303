// FreeType as the driver uses it: one library handle with the modules that render the driver's
// fonts. Open and close it like any other FreeType call, inside a LibraryGuard (they open one of
// their own as well, so a caller outside a guard is safe too).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "platform/base/result.h"

namespace vorn {

struct FreeTypeCloser {
  void operator()(FT_Library library) const;
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, FreeTypeCloser>;

// The firmware registers only the TrueType, sfnt, PostScript names and smooth renderer modules;
// the host uses its system library's defaults. Fails with EFI_OUT_OF_RESOURCES.
Result<FreeTypeLibrary> OpenFreeType();

}  // namespace vorn
