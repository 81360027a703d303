#include "forms/expr/form_expressions.h"

#include "core/hii/hii_strings.h"
#include "core/variables/var_cache.h"
#include "forms/expr/question_storage.h"
#include "forms/pages/page_lookup.h"
#include "forms/parse/device_path_text.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/records/variable_naming.h"
#include "platform/services/unicode_collation.h"

namespace vorn::engine {
namespace {

bool IsConditionScope(IfrOp op) {
  return op.Is(Opcode::SuppressIf) || op.Is(Opcode::NoSubmitIf) || op.Is(Opcode::InconsistentIf) ||
         op.Is(Opcode::GrayOutIf) || op.Is(Opcode::DisableIf);
}

// Where the expression of an opcode starts: inside it for a scope that holds one, at the opcode
// itself for a rule's expression.
size_t ExpressionStart(IfrOp op) {
  const bool holdsExpression = IsExpressionScope(op) || op.Is(Opcode::Read) || op.Is(Opcode::Write);
  return holdsExpression && op.OpensScope() ? op.Length() : 0;
}

template <typename Visit>
void ForEachControlOfHandle(efi::HiiHandle handle, uint16_t firstPage, Visit visit) {
  const FormsView& forms = Forms();
  auto visitPage = [&](uint32_t pageIndex) {
    const PageRecord* page = forms.Page(pageIndex);
    if (page == nullptr || page->hiiHandle != handle || !PageIsLive(*page)) return false;
    for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i)
      if (visit(*forms.Control(pageIndex, i))) return true;
    return false;
  };
  if (visitPage(firstPage)) return;
  for (uint32_t p = 0; p < forms.PageCount(); ++p)
    if (p != firstPage && visitPage(p)) return;
}

bool Matches(const ControlRecord& control, efi::QuestionId id, IfrOp currentCondition) {
  return control.questionId == id && IsQuestionControl(control) &&
         (!currentCondition || ControlCondition(control) == currentCondition);
}

const ControlRecord* FindQuestion(const PageRecord& page, efi::QuestionId id, IfrOp currentCondition) {
  const FormsView& forms = Forms();
  if (forms.Parsed() != nullptr) {
    const auto entries = forms.Questions(page.hiiHandle, id);
    for (const QuestionEntry& entry : entries)
      if (entry.pageIndex == page.pageIndex && Matches(*entry.control, id, currentCondition)) return entry.control;
    return entries.empty() ? nullptr : entries.front().control;
  }
  // The setup data's own tables have no index.
  const ControlRecord* found = nullptr;
  ForEachControlOfHandle(page.hiiHandle, page.pageIndex, [&](const ControlRecord& control) {
    if (!Matches(control, id, IfrOp())) return false;
    found = &control;
    return true;
  });
  return found;
}

// The question a check belongs to: the nearest control before it on its page that is no check.
const ControlRecord* OwnerOfCheck(const ControlRecord& check) {
  const FormsView& forms = Forms();
  const ControlRecord* owner = nullptr;
  for (uint32_t i = 0; i < forms.ControlCount(check.pageIndex); ++i) {
    const ControlRecord* control = forms.Control(check.pageIndex, i);
    if (control == &check) return owner;
    if (!IsCheckControl(*control)) owner = control;
  }
  return nullptr;
}

Result<efi::UnicodeCollationProtocol*> Collation() { return fw::UnicodeCollationLocate(); }

// The live entry pages of package lists whose driver's device path reads as `text`: how many, and
// the first.
struct DeviceMatches {
  uint32_t count = 0;
  uint16_t first = 0;
};

DeviceMatches PagesOfDevicePath(std::u16string_view text) {
  DeviceMatches matches;
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.PageCount(); ++i) {
    const PageRecord* page = forms.Page(i);
    if (page == nullptr || page->parentIndex != 0 || !PageIsLive(*page)) continue;
    auto path = HiiHandleDevicePath(page->hiiHandle);
    if (!path) continue;
    auto pathText = DevicePathToTextCached(*path);
    if (!pathText || *pathText != text) continue;
    if (matches.count++ == 0) matches.first = uint16_t(i);
  }
  return matches;
}

}  // namespace

bool IsExpressionScope(IfrOp op) { return IsConditionScope(op) || op.Is(Opcode::Value); }

Result<ScopeEvaluation> ExprEvaluateScope(const ControlRecord& owner, IfrOp scope, ExprMode mode) {
  if (!scope) return Fail(status::kNotFound);
  const auto code = IfrCodeOf(owner.hiiHandle, scope.Address());
  if (!code) return Fail(status::kNotFound);
  FormExprContext context(owner, *code, IsCheckScope(scope) ? scope : IfrOp());
  ExprOutcome outcome = TRY(ExprRun(code->code, code->offset + ExpressionStart(scope), context, mode));
  return ScopeEvaluation{outcome.value, std::move(outcome.text), IfrOp(code->code.data() + outcome.end),
                         outcome.stoppedOnEnd};
}

Result<ScopeEvaluation> QuestionExpressionEvaluate(IfrOp start, const ControlRecord& control) {
  return ExprEvaluateScope(control, start, ExprMode::Question);
}

Result<ExprValue> ExprEvaluate(const ControlRecord& record, size_t& consumed) {
  consumed = 0;
  const IfrOp scope = ControlCondition(record);
  if (!scope || !IsExpressionScope(scope)) return ExprValue::Undefined();
  const ScopeEvaluation evaluation = TRY(ExprEvaluateScope(record, scope));
  consumed =
      size_t(evaluation.stop.Address() - scope.Address()) + (evaluation.stoppedOnEnd ? evaluation.stop.Length() : 0);
  return evaluation.value;
}

Result<ExprAnswer> QuestionValueGet(efi::QuestionId id, uint16_t pageIndex, IfrOp currentCondition) {
  const PageRecord* page = Forms().Page(pageIndex);
  if (page == nullptr || !PageIsLive(*page)) return Fail(status::kNotFound);
  const ControlRecord* control = FindQuestion(*page, id, currentCondition);
  if (control == nullptr) return ExprAnswer{ExprValue::U64(0), {}};
  return ControlValueRead(*control);
}

Result<void> QuestionValueSet(efi::QuestionId id, uint16_t pageIndex, const ExprValue& value,
                              const std::optional<std::u16string>& text) {
  const PageRecord* page = Forms().Page(pageIndex);
  if (page == nullptr || !PageIsLive(*page)) return Ok();
  const ControlRecord* control = FindQuestion(*page, id, IfrOp());
  if (control == nullptr) return Ok();
  return ControlValueWrite(*control, value, text, true);
}

size_t ConditionScopeLength(IfrOp op) {
  if (!IsConditionScope(op)) return 0;
  const IfrOp first = op.Next();
  return size_t(AfterScope(first).Address() - op.Address());
}

// ---- The forms' context ------------------------------------------------------------------------

Result<ExprAnswer> FormExprContext::Question(efi::QuestionId id) {
  return QuestionValueGet(id, owner_.pageIndex, currentCondition_);
}

Result<ExprAnswer> FormExprContext::QuestionElsewhere(efi::QuestionId id, efi::StringId devicePath,
                                                      const efi::Guid& formSet) {
  if (formSet != efi::Guid{})
    if (const auto page = FormSetPageByGuid(formSet)) return QuestionValueGet(id, *page);
  if (devicePath != 0) {
    const auto text = HiiStringGet(owner_.hiiHandle, devicePath);
    if (!text) return Fail(status::kNotFound);
    const DeviceMatches matches = PagesOfDevicePath(*text);
    // A device path that names more than one form set names none.
    if (matches.count > 1) return ExprAnswer{ExprValue::Undefined(), {}};
    if (matches.count == 1) return QuestionValueGet(id, matches.first);
  }
  return Question(id);
}

Result<ExprAnswer> FormExprContext::This() {
  if (IsCheckControl(owner_)) {
    const ControlRecord* owner = OwnerOfCheck(owner_);
    if (owner == nullptr) return Fail(status::kUnsupported);
    return ControlValueRead(*owner);
  }
  if (IsQuestionControl(owner_)) return ControlValueRead(owner_);
  return QuestionValueGet(owner_.questionId, owner_.pageIndex);
}

std::optional<std::u16string> FormExprContext::Text(efi::StringId id) { return HiiStringGet(owner_.hiiHandle, id); }

std::optional<size_t> FormExprContext::RuleStart(uint8_t ruleId) {
  std::optional<size_t> start;
  const auto base = reinterpret_cast<uintptr_t>(code_.code.data());
  ForEachControlOfHandle(owner_.hiiHandle, owner_.pageIndex, [&](const ControlRecord& control) {
    if (control.Type() != EngineControlType::Rule || control.questionId != ruleId || control.condition == 0)
      return false;
    const uintptr_t at = uintptr_t(control.condition);
    if (at < base || at - base >= code_.code.size()) return false;
    start = size_t(at - base);
    return true;
  });
  return start;
}

Result<void> FormExprContext::ToLower(std::u16string& text) {
  efi::UnicodeCollationProtocol* collation = TRY(Collation());
  collation->StrLwr(collation, text.data());
  return Ok();
}

Result<void> FormExprContext::ToUpper(std::u16string& text) {
  efi::UnicodeCollationProtocol* collation = TRY(Collation());
  collation->StrUpr(collation, text.data());
  return Ok();
}

Result<bool> FormExprContext::Match(std::u16string_view text, std::u16string_view pattern) {
  efi::UnicodeCollationProtocol* collation = TRY(Collation());
  const std::u16string string(text);
  const std::u16string match(pattern);
  return collation->MetaiMatch(collation, string.c_str(), match.c_str()) != 0;
}

Result<ExprValue> FormExprContext::VarGet(efi::VarStoreId store, uint16_t info, uint8_t type, size_t size) {
  const uint32_t index = TRY(VariableFindByVarstore(store, owner_));
  ExprValue value;
  value.type = type;
  TRY(VarCacheGetValue(index, info, MutableBytes(value.bytes.data(), size)));
  return value;
}

Result<void> FormExprContext::VarSet(efi::VarStoreId store, uint16_t info, Bytes value) {
  const uint32_t index = TRY(VariableFindByVarstore(store, owner_));
  return VarCacheSetValue(index, info, value);
}

}  // namespace vorn::engine
