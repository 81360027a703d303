// The platform's language list. The emulator's firmware write-protects "PlatformLangCodes" at its own
// two languages, so the board answers reads of that variable itself with every language its setup
// speaks, for as long as the board runs and boot services last.
#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/services/firmware.h"

namespace vorn::board {

class PlatformLanguageCodes {
 public:
  PlatformLanguageCodes() = default;
  PlatformLanguageCodes(const PlatformLanguageCodes&) = delete;
  PlatformLanguageCodes& operator=(const PlatformLanguageCodes&) = delete;
  // Gives the firmware's own GetVariable back, unless someone has replaced the board's since.
  ~PlatformLanguageCodes();

  // Takes over GetVariable for that one variable; the firmware keeps answering every other read. One
  // instance at a time.
  Result<void> Install();

  // "en-US;fr-FR;...": the codes of the board's string packages, in their order.
  static std::string Codes();

 private:
  std::string codes_;
  fw::EventHandle exitBootServices_;
  bool installed_ = false;
};

}  // namespace vorn::board
