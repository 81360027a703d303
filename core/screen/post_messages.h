// The POST message area: the rows of the text screen where other drivers' POST messages scroll.
// Until the text POST screen places the area below its logo, messages are only kept in the
// screen buffer; once placed, each one is sent to the console at once.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::engine {

// The area covers columns left .. right - 1 and rows top .. bottom (bottom included).
struct PostMessageArea {
  uint32_t left = 0;
  uint32_t right = 100;
  uint32_t top = 0;
  uint32_t bottom = 31;
  uint32_t row = 0;  // where the next message starts
  uint32_t column = 0;
  uint8_t attribute = 0;
  bool placed = false;
};
PostMessageArea& EngineMessageArea();

// The message area of the POST screen before anything was printed: 80 columns by 24 rows.
void PostMessageAreaReset();

// Writes a message at the current position, wrapped by characters at the area's right edge; with
// `newLine` the next message starts on the following row, else it continues this one.
void PostMessageWrite(std::u16string_view text, bool newLine);
// Scrolls the area up one row.
void PostMessageScroll();
// Moves what was printed so far down so that the area starts at `top`, and places the area.
void PostMessageAreaMoveTo(uint32_t top);

}  // namespace vorn::engine
