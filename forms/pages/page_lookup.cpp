#include "forms/pages/page_lookup.h"

#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"

namespace vorn::engine {

bool IsQuestionControl(const ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  return op && IsQuestion(op.Code());
}

bool IsCheckControl(const ControlRecord& control) {
  const EngineControlType type = control.Type();
  return (type == EngineControlType::InconsistentIf || type == EngineControlType::NoSubmitIf) && control.opcode == 0;
}

Result<uint32_t> PageControlCount(uint32_t pageIndex) {
  if (Forms().PageCount() == 0) return Fail(status::kNotReady);
  const PageRecord* page = Forms().Page(pageIndex);
  if (page == nullptr) return Fail(status::kInvalidParameter);
  return Forms().ControlCount(pageIndex);
}

Result<ControlRecord*> PageControlGet(uint32_t pageIndex, uint32_t position) {
  if (Forms().PageCount() == 0) return Fail(status::kNotReady);
  const PageRecord* page = Forms().Page(pageIndex);
  if (page == nullptr) return Fail(status::kInvalidParameter);
  if (!PageIsLive(*page)) return Fail(status::kNotFound);
  ControlRecord* control = Forms().Control(pageIndex, position);
  if (control == nullptr) return Fail(status::kInvalidParameter);
  return control;
}

namespace {

const efi::Guid* FormSetGuidOfPage(const PageRecord& page) {
  const FormSetRecord* formSet = Forms().FormSet(page.formSetIndex);
  return formSet != nullptr ? &formSet->guid : nullptr;
}

template <typename Wanted>
Result<uint16_t> FirstLivePage(const efi::Guid& formSet, Wanted wanted) {
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.PageCount(); ++i) {
    const PageRecord* page = forms.Page(i);
    if (page == nullptr || !PageIsLive(*page)) continue;
    const efi::Guid* guid = FormSetGuidOfPage(*page);
    if (guid != nullptr && *guid == formSet && wanted(*page)) return uint16_t(i);
  }
  return Fail(status::kInvalidParameter);
}

}  // namespace

Result<uint16_t> PageFindByFormSetGuid(const efi::Guid& formSet, efi::FormId formId) {
  return FirstLivePage(formSet, [&](const PageRecord& page) { return page.formId == formId; });
}

Result<uint16_t> FormSetPageByGuid(const efi::Guid& formSet) {
  return FirstLivePage(formSet, [](const PageRecord&) { return true; });
}

Result<uint32_t> VariableFindByVarstore(efi::VarStoreId varStoreId, const ControlRecord& control) {
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.VariableCount(); ++i) {
    const VariableRecord* variable = forms.Variable(i);
    if (variable->hiiHandle == control.hiiHandle && variable->varStoreId == varStoreId) return i;
  }
  return Fail(status::kNotFound);
}

Result<uint32_t> PageControlIndexByQuestion(uint32_t pageIndex, efi::QuestionId questionId) {
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i) {
    const ControlRecord* control = forms.Control(pageIndex, i);
    const efi::QuestionId own =
        IsQuestionControl(*control) ? ControlOpcode(*control).Read<uint16_t>(ifr::kQuestionIdOffset) : 0;
    if (own == questionId) return i;
  }
  return Fail(status::kNotFound);
}

}  // namespace vorn::engine
