// A text console (console-out or standard error): the SimpleTextOutput protocol over a grid of
// cells with their attributes, in the text modes 80x25 and 100x31 (80x50 is listed and refused,
// as on real hardware), and a transcript of everything written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uefi/protocols/console.h"

namespace vorn::testfw {

class TextScreen {
 public:
  struct Cell {
    char16_t character;
    uint8_t attribute;
  };

  TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  efi::SimpleTextOutputProtocol* Protocol() { return &face_.protocol; }

  size_t Columns() const { return columns_; }
  size_t Rows() const { return rows_; }
  const Cell& At(size_t column, size_t row) const { return cells_[row * columns_ + column]; }
  // One row, trailing blanks removed.
  std::u16string Row(size_t row) const;
  // Every row, each ended by a line feed, trailing blank rows removed.
  std::u16string Text() const;
  // All text ever written, control characters included.
  const std::u16string& Transcript() const { return transcript_; }
  const efi::SimpleTextOutputMode& Mode() const { return mode_; }

 private:
  struct Face {
    efi::SimpleTextOutputProtocol protocol;
    TextScreen* owner;
  };
  struct TextMode {
    size_t columns;
    size_t rows;
    bool supported;
  };

  static TextScreen& Of(efi::SimpleTextOutputProtocol* self);
  static efi::Status EFIAPI Reset(efi::SimpleTextOutputProtocol* self, efi::Boolean extended);
  static efi::Status EFIAPI OutputString(efi::SimpleTextOutputProtocol* self, const efi::Char16* text);
  static efi::Status EFIAPI TestString(efi::SimpleTextOutputProtocol* self, const efi::Char16* text);
  static efi::Status EFIAPI QueryMode(efi::SimpleTextOutputProtocol* self, uintptr_t mode, uintptr_t* columns,
                                      uintptr_t* rows);
  static efi::Status EFIAPI SetMode(efi::SimpleTextOutputProtocol* self, uintptr_t mode);
  static efi::Status EFIAPI SetAttribute(efi::SimpleTextOutputProtocol* self, uintptr_t attribute);
  static efi::Status EFIAPI ClearScreen(efi::SimpleTextOutputProtocol* self);
  static efi::Status EFIAPI SetCursorPosition(efi::SimpleTextOutputProtocol* self, uintptr_t column, uintptr_t row);
  static efi::Status EFIAPI EnableCursor(efi::SimpleTextOutputProtocol* self, efi::Boolean visible);

  efi::Status ChangeMode(size_t mode);
  void Clear();
  void Put(char16_t character);
  void NewLine();

  static const TextMode kModes[];
  Face face_;
  efi::SimpleTextOutputMode mode_{};
  size_t columns_ = 0;
  size_t rows_ = 0;
  std::vector<Cell> cells_;
  std::u16string transcript_;
};

}  // namespace vorn::testfw
