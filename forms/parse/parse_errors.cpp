/*
 * Tries the timed box first and writes to the firmware's console when the box call returns an
 * error; with no console either, the message is dropped.
 */
#include "forms/parse/parse_errors.h"

#include <string>

#include "core/post/post_services.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kTitle = u" Unrecoverable Error";
constexpr uintptr_t kShownSeconds = 20;

}  // namespace

void ParseErrorBox(std::u16string_view message) {
  // A view need not end in a null character; the copy's c_str() does.
  const std::u16string text(message);
  const std::u16string title(kTitle);
  efi::Event closes = nullptr;
  if (!efi::IsError(PostShowTimedInfoBox(title.c_str(), text.c_str(), kShownSeconds, &closes))) return;
  efi::SimpleTextOutputProtocol* console = fw::System().conOut;
  if (console == nullptr) return;
  const std::u16string line = text + u"\r\n";
  console->OutputString(console, line.c_str());
}

}  // namespace vorn::engine
