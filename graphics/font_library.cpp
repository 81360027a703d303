/*
 * Counts the users of one shared FreeType library: the first Acquire opens it, the last Release
 * closes it, and a Release beyond that does nothing.
 */
#include "graphics/font_library.h"

#include "platform/libguard/freetype_library.h"

namespace vorn::gfx::font_library {
namespace {

struct Shared {
  FreeTypeLibrary library;
  int users = 0;
};
Shared shared;

}  // namespace

Result<FT_LibraryRec_*> Acquire() {
  if (shared.users == 0) shared.library = TRY(OpenFreeType());
  ++shared.users;
  return shared.library.get();
}

void Release() {
  if (shared.users == 0) return;
  if (--shared.users == 0) shared.library.reset();
}

}  // namespace vorn::gfx::font_library
