#include "pages/front/gui_fonts.h"

#include <array>

#include "core/trace/trace.h"
#include "platform/services/firmware_volume.h"
#include "toolkit/text/font_table.h"

namespace vorn::pages {
namespace {

// The font files' bytes, which the font table reads from for as long as it lives.
std::array<fw::RawSection, kGuiFontFiles.size()>& FontBytes() {
  static std::array<fw::RawSection, kGuiFontFiles.size()> bytes;
  return bytes;
}

}  // namespace

void LoadGuiFonts() {
  for (size_t i = 0; i < kGuiFontFiles.size(); ++i) {
    auto volumes = fw::LocateHandles(efi::kFirmwareVolume2ProtocolGuid);
    if (!volumes) return;
    auto section = fw::FvReadRawSection(kGuiFontFiles[i], std::move(*volumes));
    if (!section || section->size == 0) continue;
    FontBytes()[i] = std::move(*section);
    if (auto added = toolkit::CFontTable::Instance().Add(kGuiFontFiles[i], FontBytes()[i].bytes()); !added) {
      engine::TraceDebugMessage(engine::trace_level::kError, "Vorn setup: a font file was refused (%r)\n",
                                added.status());
      FontBytes()[i] = fw::RawSection{};
    }
  }
}

void GuiFontsRelease() {
  for (fw::RawSection& bytes : FontBytes()) bytes = fw::RawSection{};
}

}  // namespace vorn::pages
