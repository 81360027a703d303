// HII Font over the fixed-cell font: glyphs, and strings laid out in rows (with wrapping and line
// breaks) and drawn into a bitmap or onto a Graphics Output screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/hii/boot_calls.h"
#include "tests/firmware/hii/strings.h"

namespace vorn::testfw {

// One character placed in a row.
struct PlacedGlyph {
  size_t index;    // in the string
  char16_t glyph;  // the character drawn (the replacement for one the font lacks)
  uint32_t x;
  uint32_t width;
};

struct TextRow {
  size_t start;
  size_t end;  // the last character, inclusive
  uint32_t width;
  std::vector<PlacedGlyph> glyphs;
};

// Rows of a string as StringToImage lays them out for `flags`, wrapping at `available` pixels
// when the flags ask for it.
std::vector<TextRow> LayOutText(std::u16string_view text, uint32_t flags, uint32_t available);

class HiiFonts {
 public:
  HiiFonts(HiiStrings& strings, BootCalls boot);
  HiiFonts(const HiiFonts&) = delete;
  HiiFonts& operator=(const HiiFonts&) = delete;

  const efi::HiiFontProtocol* Protocol() const { return &interface_.protocol; }

  // A new 800 x 600 image, the size real firmware makes when the caller gives none.
  static constexpr uint16_t kDefaultImageWidth = 800;
  static constexpr uint16_t kDefaultImageHeight = 600;

 private:
  struct Calls;
  struct Interface {
    efi::HiiFontProtocol protocol;
    HiiFonts* owner;
  };
  Interface interface_;
  HiiStrings& strings_;
  BootCalls boot_;
};

}  // namespace vorn::testfw
