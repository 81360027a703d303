#include "pages/widgets/controls/time_editor.h"

#include "platform/base/format.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kDarkGrey = 0xFF404040;
constexpr uint32_t kLastHour = 23;
constexpr uint32_t kLastMinuteOrSecond = 59;

}  // namespace

CTimeEditor::CTimeEditor(toolkit::CView* parent) : CDateTimeEditor(parent, kDarkGrey) {}

CDateTimeEditor::Fields CTimeEditor::ReadFields(const efi::Time& time) const {
  return {time.hour, time.minute, time.second};
}

void CTimeEditor::WriteFields(const Fields& fields, efi::Time& time) const {
  time.hour = static_cast<uint8_t>(fields[kHour]);
  time.minute = static_cast<uint8_t>(fields[kMinute]);
  time.second = static_cast<uint8_t>(fields[kSecond]);
}

uint32_t CTimeEditor::FieldMaximum(size_t field, const Fields& /*fields*/) const {
  return field == kHour ? kLastHour : kLastMinuteOrSecond;
}

// The second has no blanks around it, as the hour and minute have.
std::u16string CTimeEditor::FormatField(size_t field, uint32_t value) const {
  return field == kSecond ? WideFormat(u"%02d", value) : WideFormat(u" %02d ", value);
}

}  // namespace vorn::pages
