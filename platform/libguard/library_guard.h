// FreeType, libpng, zlib and liblzma are Debian's static libraries, built for an operating system:
// they use the red zone below the stack pointer, which firmware interrupts overwrite, and they read a
// stack canary through %fs. Every call into them runs inside one LibraryGuard, which masks
// interrupts and points FS at a block of our own for its scope. Keep guarded stretches short (a
// glyph, a picture, a chunk). The allocator and I/O callbacks the libraries call back into mask
// again before they return, since a pool call turns interrupts back on. On the host the guard only
// counts its depth.
#pragma once

namespace vorn {

class LibraryGuard {
 public:
  LibraryGuard();
  ~LibraryGuard();
  LibraryGuard(const LibraryGuard&) = delete;
  LibraryGuard& operator=(const LibraryGuard&) = delete;

  // True while some guard is open on this processor.
  static bool Active();
  // Masks interrupts again while a guard is open. The allocator and I/O callbacks call it before they
  // return to a library, after a firmware service has turned interrupts back on.
  static void Reassert();
};

}  // namespace vorn
