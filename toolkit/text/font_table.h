// The typefaces that labels draw with: the fonts the front end loads when it starts (at most
// three, each named by its font file's GUID, the first the default) and, while none is loaded,
// the embedded Latin font. The front end's scale factor, which sets the size of tooltip text,
// lives here too.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "graphics/typeface.h"
#include "platform/base/bytes.h"
#include "platform/uefi/base.h"
#include "toolkit/base/singleton.h"
#include "toolkit/files/file_stream.h"

namespace vorn::toolkit {

class CFontTable final : public Singleton<CFontTable> {
 public:
  static constexpr size_t kMaxFonts = 3;
  // The screen height the front end's design is drawn for.
  static constexpr float kDesignHeight = 768;

  // The bytes stay the caller's for as long as the table lives. EFI_OUT_OF_RESOURCES when the
  // table is full; FreeType's refusal of the file otherwise.
  Result<void> Add(const efi::Guid& file, Bytes bytes);
  size_t Count() const { return count_; }
  // The font whose file GUID the key holds, else the first font, else the embedded one; null
  // only when no font at all can be had.
  const gfx::Typeface* Find(const efi::Guid* key);
  const gfx::Typeface* Embedded();

  // The front end's vertical scale factor: its screen height over kDesignHeight; 1 until set.
  float Scale() const { return scale_; }
  void SetScale(float scale) { scale_ = scale; }

 private:
  friend class Singleton<CFontTable>;
  CFontTable() = default;
  ~CFontTable() = default;

  struct Entry {
    efi::Guid file{};
    std::unique_ptr<gfx::Typeface> typeface;
  };
  std::array<Entry, kMaxFonts> entries_;
  size_t count_ = 0;
  WholeFile embeddedBytes_;
  std::unique_ptr<gfx::Typeface> embedded_;
  bool embeddedTried_ = false;
  float scale_ = 1.0f;
};

}  // namespace vorn::toolkit
