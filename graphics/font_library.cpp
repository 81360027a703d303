#include "graphics/font_library.h"

#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include "platform/libguard/library_guard.h"

// The module classes of the static FreeType library. Each begins with its FT_Module_Class,
// which is all that FT_Add_Module reads.
extern "C" {
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class psnames_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
}

namespace vorn::gfx::font_library {
namespace {

// FreeType's memory comes from the C allocator, which the firmware's runtime supplies.
void* Allocate(FT_Memory, long size) { return std::malloc(size_t(size)); }
void Free(FT_Memory, void* block) { std::free(block); }
void* Reallocate(FT_Memory, long, long newSize, void* block) { return std::realloc(block, size_t(newSize)); }

FT_MemoryRec_ memory{nullptr, Allocate, Free, Reallocate};

struct Library {
  FT_Library library = nullptr;
  int users = 0;
};
Library shared;

void Destroy() {
  if (shared.library != nullptr) {
    LibraryGuard guard;
    FT_Done_Library(shared.library);
  }
  shared = {};
}

}  // namespace

Result<FT_LibraryRec_*> Acquire() {
  if (shared.users > 0) {
    ++shared.users;
    return shared.library;
  }
  {
    LibraryGuard guard;
    if (FT_New_Library(&memory, &shared.library) != 0) shared.library = nullptr;
  }
  if (shared.library == nullptr) {
    Destroy();
    return Fail(status::kOutOfResources);
  }
  for (const FT_Module_Class* module :
       {&sfnt_module_class, &tt_driver_class, &psnames_module_class, &ft_smooth_renderer_class}) {
    FT_Error error;
    {
      LibraryGuard guard;
      error = FT_Add_Module(shared.library, module);
    }
    if (error != 0) {
      Destroy();
      return Fail(status::kLoadError);
    }
  }
  shared.users = 1;
  return shared.library;
}

void Release() {
  if (shared.users == 0) return;
  if (--shared.users == 0) Destroy();
}

}  // namespace vorn::gfx::font_library
