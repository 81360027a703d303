// Stands between the engine and the machine's text console and writes down every call that
// changes what the console shows, in a short readable form: "at 15,2", "attr 1f", "out 'xy'",
// "clear", "cursor off". The calls go on to the machine's console unchanged.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/uefi/protocols/console.h"
#include "platform/uefi/system_table.h"

namespace vorn::testing {

class ConsoleRecorder {
 public:
  explicit ConsoleRecorder(efi::SystemTable* system) : system_(system), inner_(system->conOut) {
    face_.protocol = *inner_;
    face_.protocol.Reset = Reset;
    face_.protocol.OutputString = OutputString;
    face_.protocol.SetMode = SetMode;
    face_.protocol.SetAttribute = SetAttribute;
    face_.protocol.ClearScreen = ClearScreen;
    face_.protocol.SetCursorPosition = SetCursorPosition;
    face_.protocol.EnableCursor = EnableCursor;
    face_.owner = this;
    system_->conOut = &face_.protocol;
  }
  ~ConsoleRecorder() { system_->conOut = inner_; }
  ConsoleRecorder(const ConsoleRecorder&) = delete;
  ConsoleRecorder& operator=(const ConsoleRecorder&) = delete;

  std::vector<std::string> calls;
  // Only the text written, in order.
  std::vector<std::string> Outputs() const {
    std::vector<std::string> out;
    for (const std::string& call : calls)
      if (call.rfind("out ", 0) == 0) out.push_back(call);
    return out;
  }

 private:
  struct Face {
    efi::SimpleTextOutputProtocol protocol;
    ConsoleRecorder* owner;
  };
  static ConsoleRecorder& Of(efi::SimpleTextOutputProtocol* self) { return *reinterpret_cast<Face*>(self)->owner; }
  efi::SimpleTextOutputProtocol* Inner() { return inner_; }

  static std::string Narrow(const efi::Char16* text) {
    std::string out;
    for (; *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
    return out;
  }
  static std::string Hex(uintptr_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%02lx", static_cast<unsigned long>(value));
    return text;
  }

  static efi::Status EFIAPI Reset(efi::SimpleTextOutputProtocol* self, efi::Boolean extended) {
    Of(self).calls.push_back("reset");
    return Of(self).Inner()->Reset(Of(self).Inner(), extended);
  }
  static efi::Status EFIAPI OutputString(efi::SimpleTextOutputProtocol* self, const efi::Char16* text) {
    Of(self).calls.push_back("out '" + Narrow(text) + "'");
    return Of(self).Inner()->OutputString(Of(self).Inner(), text);
  }
  static efi::Status EFIAPI SetMode(efi::SimpleTextOutputProtocol* self, uintptr_t mode) {
    Of(self).calls.push_back("mode " + std::to_string(mode));
    return Of(self).Inner()->SetMode(Of(self).Inner(), mode);
  }
  static efi::Status EFIAPI SetAttribute(efi::SimpleTextOutputProtocol* self, uintptr_t attribute) {
    Of(self).calls.push_back("attr " + Hex(attribute));
    return Of(self).Inner()->SetAttribute(Of(self).Inner(), attribute);
  }
  static efi::Status EFIAPI ClearScreen(efi::SimpleTextOutputProtocol* self) {
    Of(self).calls.push_back("clear");
    return Of(self).Inner()->ClearScreen(Of(self).Inner());
  }
  static efi::Status EFIAPI SetCursorPosition(efi::SimpleTextOutputProtocol* self, uintptr_t column, uintptr_t row) {
    Of(self).calls.push_back("at " + std::to_string(column) + "," + std::to_string(row));
    return Of(self).Inner()->SetCursorPosition(Of(self).Inner(), column, row);
  }
  static efi::Status EFIAPI EnableCursor(efi::SimpleTextOutputProtocol* self, efi::Boolean visible) {
    Of(self).calls.push_back(visible ? "cursor on" : "cursor off");
    return Of(self).Inner()->EnableCursor(Of(self).Inner(), visible);
  }

  efi::SystemTable* system_;
  efi::SimpleTextOutputProtocol* inner_;
  Face face_;
};

}  // namespace vorn::testing
