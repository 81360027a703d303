// CDateEditor: the graphical control of a date question (node kind 1010). Its fields are the
// day, the month and the year (1990 to 2100); the day stays within the month's length, so the
// date it commits always exists.
#pragma once

#include "pages/widgets/controls/date_time_editor.h"

namespace vorn::pages {

class CDateEditor final : public CDateTimeEditor {
 public:
  static constexpr uint32_t kFirstYear = 1990;
  static constexpr uint32_t kLastYear = 2100;
  enum Field : size_t { kDay = 0, kMonth = 1, kYear = 2 };

  explicit CDateEditor(toolkit::CView* parent);

 protected:
  ~CDateEditor() override = default;
  ValueType DefaultValueType() const override { return ValueType::Date; }
  Fields ReadFields(const efi::Time& time) const override;
  void WriteFields(const Fields& fields, efi::Time& time) const override;
  uint32_t FieldMinimum(size_t field, const Fields& fields) const override;
  uint32_t FieldMaximum(size_t field, const Fields& fields) const override;
  std::u16string FormatField(size_t field, uint32_t value) const override;
  void AfterStep(size_t field, Fields& fields) override;
};

}  // namespace vorn::pages
