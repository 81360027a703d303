#include "toolkit/text/font_table.h"

#include "toolkit/files/file_stream.h"

namespace vorn::toolkit {

Result<void> CFontTable::Add(const efi::Guid& file, Bytes bytes) {
  if (count_ == kMaxFonts) return Fail(status::kOutOfResources);
  auto typeface = TRY(gfx::Typeface::FromMemory(bytes));
  entries_[count_++] = Entry{file, std::move(typeface)};
  return Ok();
}

const gfx::Typeface* CFontTable::Find(const efi::Guid* key) {
  if (count_ == 0) return Embedded();
  if (key != nullptr) {
    for (size_t i = 0; i < count_; ++i)
      if (entries_[i].file == *key) return entries_[i].typeface.get();
  }
  return entries_[0].typeface.get();
}

const gfx::Typeface* CFontTable::Embedded() {
  if (!embeddedTried_) {
    embeddedTried_ = true;
    // The memory stream over the embedded font gives its bytes; they live as long as the image.
    if (FileStreamPtr stream = FileOpenRead(kEmbeddedFontName)) {
      if (auto whole = FileReadWhole(*stream)) {
        embeddedBytes_ = std::move(*whole);
        if (auto typeface = gfx::Typeface::FromMemory(embeddedBytes_.bytes())) embedded_ = std::move(*typeface);
      }
    }
  }
  return embedded_.get();
}

}  // namespace vorn::toolkit
