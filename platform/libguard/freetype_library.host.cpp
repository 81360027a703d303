#include "platform/libguard/freetype_library.h"

namespace vorn {

void FreeTypeCloser::operator()(FT_Library library) const { FT_Done_FreeType(library); }

Result<FreeTypeLibrary> OpenFreeType() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != FT_Err_Ok) return Fail(status::kOutOfResources);
  return FreeTypeLibrary(library);
}

}  // namespace vorn
