#include "forms/parse/parse_errors.h"

#include <string>

#include "forms/parse/forms_observer.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kTitle = u" Unrecoverable Error";

}  // namespace

void ParseErrorBox(std::u16string_view message) {
  bool shown = false;
  NotifyFormsObservers([&](FormsObserver& o) { shown = shown || o.ShowParseError(kTitle, message); });
  if (shown) return;
  efi::SimpleTextOutputProtocol* console = fw::System().conOut;
  if (console == nullptr) return;
  std::u16string line(message);
  line += u"\r\n";
  console->OutputString(console, line.c_str());
}

}  // namespace vorn::engine
