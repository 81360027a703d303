#include "pages/widgets/controls/date_editor.h"

#include <algorithm>

#include "pages/tree/node_data.h"
#include "platform/base/format.h"

namespace vorn::pages {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kLastMonth = 12;

uint8_t MonthLength(const CDateTimeEditor::Fields& fields) {
  return DaysInMonth(static_cast<uint16_t>(fields[CDateEditor::kYear]),
                     static_cast<uint8_t>(fields[CDateEditor::kMonth]));
}

}  // namespace

CDateEditor::CDateEditor(toolkit::CView* parent) : CDateTimeEditor(parent, kWhite) {}

CDateTimeEditor::Fields CDateEditor::ReadFields(const efi::Time& time) const {
  return {time.day, time.month, time.year};
}

void CDateEditor::WriteFields(const Fields& fields, efi::Time& time) const {
  time.day = static_cast<uint8_t>(std::min<uint32_t>(fields[kDay], MonthLength(fields)));
  time.month = static_cast<uint8_t>(fields[kMonth]);
  time.year = static_cast<uint16_t>(fields[kYear]);
}

uint32_t CDateEditor::FieldMinimum(size_t field, const Fields& /*fields*/) const {
  return field == kYear ? kFirstYear : 1;
}

uint32_t CDateEditor::FieldMaximum(size_t field, const Fields& fields) const {
  switch (field) {
    case kDay: return MonthLength(fields);
    case kMonth: return kLastMonth;
    default: return kLastYear;
  }
}

std::u16string CDateEditor::FormatField(size_t field, uint32_t value) const {
  return field == kYear ? WideFormat(u"%04d", value) : WideFormat(u" %02d ", value);
}

// A new month or year may be shorter than the day: the day moves to the month's last.
void CDateEditor::AfterStep(size_t field, Fields& fields) {
  if (field != kDay) fields[kDay] = std::min<uint32_t>(fields[kDay], MonthLength(fields));
}

}  // namespace vorn::pages
