// CTimeEditor: the graphical control of a time question (node kind 1011). Its fields are the
// hour (0 to 23), the minute and the second (0 to 59).
#pragma once

#include "pages/widgets/controls/date_time_editor.h"

namespace vorn::pages {

class CTimeEditor final : public CDateTimeEditor {
 public:
  enum Field : size_t { kHour = 0, kMinute = 1, kSecond = 2 };

  explicit CTimeEditor(toolkit::CView* parent);

 protected:
  ~CTimeEditor() override = default;
  ValueType DefaultValueType() const override { return ValueType::Time; }
  Fields ReadFields(const efi::Time& time) const override;
  void WriteFields(const Fields& fields, efi::Time& time) const override;
  uint32_t FieldMinimum(size_t, const Fields&) const override { return 0; }
  uint32_t FieldMaximum(size_t field, const Fields& fields) const override;
  std::u16string FormatField(size_t field, uint32_t value) const override;
};

}  // namespace vorn::pages
