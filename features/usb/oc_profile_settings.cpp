#include "features/usb/oc_profile_settings.h"

#include <string_view>

#include "core/setup_data/records.h"
#include "features/modes/change_log.h"
#include "forms/records/form_tables.h"
#include "platform/base/format.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::features {
namespace {

// Only the board's own form set is listed; other drivers' questions are not the board's settings.
constexpr const efi::Guid& kSetupFormSet = efi::kBoardFormSetGuid;
constexpr uint32_t kPageFlagNotListed = 0x20;
constexpr size_t kMaxLineChars = 99;
constexpr char16_t kByteOrderMark = u'\uFEFF';
constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr std::u16string_view kBlanks = u" \t";

bool PageListed(const engine::PageRecord& page) {
  if (page.hiiHandle == nullptr || page.formId == 0 || (page.flags & kPageFlagNotListed) != 0) return false;
  if (ChangeLogFormExcluded(page.formId)) return false;
  const engine::FormSetRecord* set = engine::Forms().FormSet(page.formSetIndex);
  return set != nullptr && set->guid == kSetupFormSet;
}

std::u16string TrimRight(std::u16string text) {
  const size_t last = text.find_last_not_of(kBlanks);
  text.resize(last == std::u16string::npos ? 0 : last + 1);
  return text;
}

std::optional<std::u16string> LineOf(const engine::ControlRecord& control) {
  const auto value = ChangeLogCurrentText(control);
  if (!value) return std::nullopt;
  std::u16string line = WideFormat(u"%s [%s]", TrimRight(ChangeLogPrompt(control)), *value);
  if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
  return line;
}

void Append(std::vector<uint8_t>& out, std::u16string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  out.insert(out.end(), bytes, bytes + text.size() * sizeof(char16_t));
}

void AppendLine(std::vector<uint8_t>& out, std::u16string_view line) {
  Append(out, line);
  Append(out, kLineEnd);
}

}  // namespace

std::vector<std::u16string> OcProfileSettingLines() {
  std::vector<std::u16string> lines;
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || !PageListed(*page)) continue;
    for (uint32_t c = 0; c < forms.ControlCount(p); ++c) {
      const engine::ControlRecord* control = forms.Control(p, c);
      if (control == nullptr || !ChangeLogControlListed(*control)) continue;
      if (auto line = LineOf(*control)) lines.push_back(std::move(*line));
    }
  }
  return lines;
}

std::vector<uint8_t> OcProfileSettingsText() {
  const std::vector<std::u16string> lines = OcProfileSettingLines();
  std::vector<uint8_t> text;
  if (lines.empty()) return text;
  Append(text, std::u16string_view(&kByteOrderMark, 1));
  AppendLine(text, ChangeLogTimeStamp());
  for (const std::u16string& line : lines) AppendLine(text, line);
  return text;
}

}  // namespace vorn::features
