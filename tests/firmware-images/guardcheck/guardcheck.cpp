// A test image for the library guard: a long zlib inflate and a FreeType glyph run, each library
// call under its own guard, with a fast timer ticking between them. It reports through the trace
// route, ending with "guardcheck: survived" or "guardcheck: failed". Without the guard the same run
// page-faults: interrupts overwrite the red zone the libraries use.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "board/trace_route.h"
#include "platform/libguard/freetype_library.h"
#include "platform/libguard/library_guard.h"
#include "platform/runtime/embedded_file.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"

using namespace vorn;

namespace {

constexpr size_t kInputSize = 256 * 1024;
constexpr int kInflateRounds = 24;
constexpr size_t kChunk = 4096;           // bytes of output per guarded inflate or deflate call
constexpr uint64_t kTickPeriod = 10'000;  // 1 ms in 100 ns units
constexpr int kGlyphPixelSizes[] = {12, 16, 24, 32, 48};
// Latin letters, then a run of CJK ideographs: the two kinds of outline the driver draws most.
constexpr char32_t kGlyphRanges[][2] = {{U' ', U'~'}, {0x4E00, 0x4E7F}};

void Report(const char* text) { (void)ReportDebugText(text); }

template <typename... Args>
void Reportf(const char* format, Args... args) {
  char line[160];
  snprintf(line, sizeof line, format, args...);
  Report(line);
}

volatile uint64_t ticks = 0;
void EFIAPI OnTick(efi::Event, void*) { ticks = ticks + 1; }

// Words from a small generator: compressible, but not trivially.
std::vector<uint8_t> MakeInput() {
  static const char* const kWords[] = {"setup ", "boot ",  "volume ", "driver ",   "glyph ", "inflate ",
                                       "guard ", "timer ", "\n",      "firmware ", "page ",  "option "};
  std::vector<uint8_t> out;
  out.reserve(kInputSize);
  uint32_t state = 12345;
  while (out.size() < kInputSize) {
    state = state * 1103515245 + 12345;
    for (const char* c = kWords[(state >> 16) % 12]; *c != 0 && out.size() < kInputSize; ++c)
      out.push_back(uint8_t(*c));
  }
  return out;
}

bool Deflate(const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
  z_stream stream{};
  {
    LibraryGuard guard;
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return false;
  }
  stream.next_in = const_cast<uint8_t*>(input.data());
  stream.avail_in = uInt(input.size());
  int result = Z_OK;
  while (result == Z_OK) {
    const size_t used = output.size();
    output.resize(used + kChunk);
    stream.next_out = output.data() + used;
    stream.avail_out = kChunk;
    {
      LibraryGuard guard;
      result = deflate(&stream, Z_FINISH);
    }
    output.resize(used + kChunk - stream.avail_out);
  }
  LibraryGuard guard;
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

bool InflateMatches(const std::vector<uint8_t>& compressed, const std::vector<uint8_t>& expected) {
  z_stream stream{};
  {
    LibraryGuard guard;
    if (inflateInit(&stream) != Z_OK) return false;
  }
  stream.next_in = const_cast<uint8_t*>(compressed.data());
  stream.avail_in = uInt(compressed.size());
  std::vector<uint8_t> chunk(kChunk);
  size_t produced = 0;
  bool same = true;
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = kChunk;
    {
      LibraryGuard guard;
      result = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t got = kChunk - stream.avail_out;
    same = same && produced + got <= expected.size() &&
           std::equal(chunk.begin(), chunk.begin() + got, expected.begin() + produced);
    produced += got;
  }
  LibraryGuard guard;
  inflateEnd(&stream);
  return result == Z_STREAM_END && same && produced == expected.size();
}

bool InflateRun() {
  const std::vector<uint8_t> input = MakeInput();
  std::vector<uint8_t> compressed;
  if (!Deflate(input, compressed)) {
    Report("guardcheck: deflate failed\n");
    return false;
  }
  for (int round = 0; round < kInflateRounds; ++round) {
    if (!InflateMatches(compressed, input)) {
      Reportf("guardcheck: inflate round %d gave wrong bytes\n", round);
      return false;
    }
  }
  Reportf("guardcheck: inflate %d rounds of %u bytes from %u ok\n", kInflateRounds, unsigned(input.size()),
          unsigned(compressed.size()));
  return true;
}

// Renders one glyph under its own guard and adds up its coverage.
bool RenderGlyph(FT_Face face, char32_t c, uint64_t& ink) {
  LibraryGuard guard;
  if (FT_Load_Char(face, c, FT_LOAD_RENDER) != FT_Err_Ok) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  for (unsigned row = 0; row < bitmap.rows; ++row)
    for (unsigned x = 0; x < bitmap.width; ++x) ink += bitmap.buffer[row * bitmap.pitch + x];
  return true;
}

// Every glyph of the ranges at every size; the number rendered, or the first that failed.
bool RenderAll(FT_Face face, unsigned& glyphs, uint64_t& ink) {
  for (int size : kGlyphPixelSizes) {
    {
      LibraryGuard guard;
      if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != FT_Err_Ok) return false;
    }
    for (const auto& range : kGlyphRanges) {
      for (char32_t c = range[0]; c <= range[1]; ++c) {
        if (!RenderGlyph(face, c, ink)) return false;
        ++glyphs;
      }
    }
  }
  return true;
}

bool GlyphRun() {
  const Bytes font = runtime::EmbeddedFile();
  auto library = OpenFreeType();
  if (!library) {
    Report("guardcheck: FreeType did not open\n");
    return false;
  }
  FT_Face face = nullptr;
  {
    LibraryGuard guard;
    if (FT_New_Memory_Face(library->get(), font.data(), FT_Long(font.size()), 0, &face) != FT_Err_Ok) face = nullptr;
  }
  if (face == nullptr) {
    Report("guardcheck: the font did not load\n");
    return false;
  }
  unsigned glyphs = 0;
  uint64_t ink = 0;
  const bool rendered = RenderAll(face, glyphs, ink);
  {
    LibraryGuard guard;
    FT_Done_Face(face);
  }
  if (!rendered || ink == 0) {
    Reportf("guardcheck: glyph run stopped after %u glyphs\n", glyphs);
    return false;
  }
  Reportf("guardcheck: rendered %u glyphs, ink %llu\n", glyphs, static_cast<unsigned long long>(ink));
  return true;
}

}  // namespace

efi::Status VornApplicationMain(efi::Handle, efi::SystemTable*) {
  const auto trace = board::RouteTraceToDebugConsole();
  auto timer = fw::CreateTimer(efi::TimerDelay::Periodic, kTickPeriod, OnTick, nullptr, efi::tpl::kNotify);
  if (!timer) {
    Report("guardcheck: no timer\n");
    return timer.status();
  }
  Report("guardcheck: start\n");
  const bool inflated = InflateRun();
  const bool rendered = GlyphRun();
  Reportf("guardcheck: timer ticked %llu times\n", static_cast<unsigned long long>(ticks));
  const bool survived = inflated && rendered && ticks > 0;
  Report(survived ? "guardcheck: survived\n" : "guardcheck: failed\n");
  return survived ? efi::status::kSuccess : efi::status::kAborted;
}
