#include "forms/logic/condition_state.h"

#include <array>
#include <string>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_flow.h"
#include "forms/expr/form_expressions.h"
#include "forms/expr/ifr_code.h"
#include "forms/expr/question_storage.h"
#include "forms/pages/page_lookup.h"
#include "forms/records/form_tables.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

namespace access_bits {
constexpr uint32_t kGrayOut = 2;
constexpr uint32_t kHide = 3;
}  // namespace access_bits

constexpr efi::StringId kNoMessage = 0xFFFF;

CheckMessageBox& MessageBox() {
  static CheckMessageBox box = nullptr;
  return box;
}

ConditionState StateOfScope(IfrOp scope) {
  switch (scope.Code()) {
    case Opcode::SuppressIf:
    case Opcode::DisableIf: return ConditionState::Suppressed;
    case Opcode::GrayOutIf: return ConditionState::GrayedOut;
    case Opcode::InconsistentIf: return ConditionState::Inconsistent;
    case Opcode::NoSubmitIf: return ConditionState::NoSubmit;
    default: return ConditionState::Normal;
  }
}

EnclosingScopes ScopesAround(const ControlRecord& control, IfrOp start, IfrOp target) {
  EnclosingScopes out;
  const auto code = IfrCodeOf(control.hiiHandle, start.Address());
  if (!code) return out;
  for (size_t at = code->offset;;) {
    const auto op = IfrCodeOpAt(code->code, at);
    if (!op) return out;
    if (target && *op == target) {
      out.found = true;
      return out;
    }
    if (op->Is(Opcode::End)) {
      // Closing the first scope leaves the part of the form the control can be in.
      if (out.count <= 1) return out;
      --out.count;
    } else if (op->OpensScope()) {
      if (out.count == out.scopes.size()) return out;
      out.scopes[out.count++] = *op;
      if (!target && IsCheckScope(*op)) {
        out.found = true;
        return out;
      }
    }
    at += op->Length();
  }
}

bool Holds(const ControlRecord& owner, IfrOp scope) {
  const auto evaluation = ExprEvaluateScope(owner, scope);
  return evaluation && !evaluation->value.IsUndefined() && evaluation->value.Truth();
}

// A true hiding scope anywhere wins; otherwise the outermost true scope decides. Scopes are
// evaluated only while their result can still change the state.
ConditionState FoldScopes(const ControlRecord& owner, const EnclosingScopes& enclosing) {
  ConditionState state = ConditionState::Normal;
  for (size_t i = 0; i < enclosing.count; ++i) {
    const ConditionState scopeState = StateOfScope(enclosing.scopes[i]);
    if (scopeState == ConditionState::Normal) continue;
    if (state != ConditionState::Normal && scopeState != ConditionState::Suppressed) continue;
    if (!Holds(owner, enclosing.scopes[i])) continue;
    if (scopeState == ConditionState::Suppressed) return scopeState;
    state = scopeState;
  }
  return state;
}

ConditionState StateUnder(const ControlRecord& owner, IfrOp condition, IfrOp target) {
  if (!condition) return ConditionState::Normal;
  const EnclosingScopes enclosing = ScopesAround(owner, condition, target);
  return enclosing.found ? FoldScopes(owner, enclosing) : ConditionState::Normal;
}

uint32_t AccessBits(const ControlRecord& control) {
  return (control.flags & control_flag::kAccessLevelMask) >> control_flag::kAccessLevelShift;
}

ConditionState AccessRule(uint32_t bits) {
  if (EnginePostFlow().accessLevel != SetupAccessLevel::User) return ConditionState::Normal;
  if (bits == access_bits::kGrayOut) return ConditionState::GrayedOut;
  if (bits == access_bits::kHide) return ConditionState::Suppressed;
  return ConditionState::Normal;
}

// A question on a standard FORM_MAP page computes its value with READ before it is shown; its
// WRITE and the VALUE of an expression DEFAULT run too, their results dropped.
void RunQuestionExpressions(const ControlRecord& control) {
  const IfrOp question = ControlOpcode(control);
  const auto code = IfrCodeOf(control.hiiHandle, question.Address());
  if (!code) return;
  IfrCodeForEachInScope(*code, [&](IfrOp op, int) {
    if (op.Is(Opcode::Read)) {
      const auto value = QuestionExpressionEvaluate(op, control);
      if (value && !value->value.IsUndefined())
        static_cast<void>(QuestionValueSet(control.questionId, control.pageIndex, value->value, value->text));
    } else if (op.Is(Opcode::Write)) {
      static_cast<void>(QuestionExpressionEvaluate(op, control));
    } else if (op.Is(Opcode::Default) && op.OpensScope()) {
      const auto inner = IfrCodeOpAt(code->code, size_t(op.Next().Address() - code->code.data()));
      if (inner && inner->Is(Opcode::Value)) static_cast<void>(QuestionExpressionEvaluate(*inner, control));
    }
    return true;
  });
}

// The check a check control stands for, when its condition holds.
std::optional<IfrOp> FailedCheck(const ControlRecord& control, EngineControlType type, ConditionState failed) {
  if (control.Type() != type || !IsCheckControl(control)) return std::nullopt;
  if (AccessBits(control) != 0) return std::nullopt;
  const EnclosingScopes enclosing = ScopesAround(control, ControlCondition(control), IfrOp());
  if (!enclosing.found || FoldScopes(control, enclosing) != failed) return std::nullopt;
  return enclosing.scopes[enclosing.count - 1];
}

// The POST services' message box, when they are installed.
bool PostServicesBox(std::u16string_view title, std::u16string_view message) {
  auto services = fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid);
  if (!services || (*services)->PostShowMessageBox == nullptr) return false;
  const std::u16string heading(title);
  const std::u16string text(message);
  (*services)->PostShowMessageBox(heading.c_str(), text.c_str(), efi::post_box_type::kOk, nullptr);
  return true;
}

bool ReportCheck(const ControlRecord& control, IfrOp check, efi::StringId title) {
  const CheckMessageBox box = MessageBox() != nullptr ? MessageBox() : PostServicesBox;
  const efi::StringId error = check.Read<uint16_t>(offsetof(ifr::CheckIf, error));
  const std::u16string message =
      error == kNoMessage ? std::u16string() : HiiStringGet(control.hiiHandle, error).value_or(u"");
  const std::u16string heading = HiiStringGet(EnginePackage(), title).value_or(u"");
  return box(heading, message);
}

bool ReportFirstFailedCheck(uint32_t pageIndex, EngineControlType type, ConditionState failed, efi::StringId title) {
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i) {
    const ControlRecord& control = *forms.Control(pageIndex, i);
    const auto check = FailedCheck(control, type, failed);
    if (check && ReportCheck(control, *check, title)) return true;
  }
  return false;
}

}  // namespace

EnclosingScopes ControlEnclosingScopes(const ControlRecord& control) {
  if (!ControlCondition(control)) return {};
  return ScopesAround(control, ControlCondition(control), ControlOpcode(control));
}

ConditionState ControlGetConditionState(const ControlRecord& control) {
  if ((control.flags & control_flag::kMapExpressions) != 0) RunQuestionExpressions(control);
  if (const uint32_t bits = AccessBits(control); bits != 0) return AccessRule(bits);
  return StateUnder(control, ControlCondition(control), ControlOpcode(control));
}

ConditionState ConditionStateAt(const ControlRecord& owner, IfrOp condition, IfrOp opcode) {
  ControlRecord temporary{};
  temporary.hiiHandle = owner.hiiHandle;
  temporary.pageIndex = owner.pageIndex;
  temporary.questionId = owner.questionId;
  temporary.opcode = opcode.AddressValue();
  temporary.condition = condition.AddressValue();
  return StateUnder(temporary, condition, opcode);
}

void SetCheckMessageBox(CheckMessageBox box) { MessageBox() = box; }

bool PageCheckInconsistent(const PageRecord& page) {
  if (!PageIsLive(page)) return false;
  return ReportFirstFailedCheck(page.pageIndex, EngineControlType::InconsistentIf, ConditionState::Inconsistent,
                                strings::kInconsistencyError);
}

bool NoSubmitCheckAll() {
  const FormsView& forms = Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    if (page == nullptr || !PageIsLive(*page) || page->controlCount == 0) continue;
    if (ReportFirstFailedCheck(p, EngineControlType::NoSubmitIf, ConditionState::NoSubmit, strings::kSubmitError))
      return true;
  }
  return false;
}

Result<VarCacheEntry> DefaultValueEvaluate(const ControlRecord& control, std::optional<efi::DefaultId> defaultId) {
  const IfrOp question = ControlOpcode(control);
  const auto code = IfrCodeOf(control.hiiHandle, question.Address());
  if (!code) return Fail(status::kNotFound);
  IfrOp value;
  IfrCodeForEachInScope(*code, [&](IfrOp op, int depth) {
    if (depth != 1 || !op.Is(Opcode::Default) || !op.OpensScope()) return true;
    if (defaultId && op.Read<uint16_t>(offsetof(ifr::Default, defaultId)) != *defaultId) return true;
    const auto inner = IfrCodeOpAt(code->code, size_t(op.Next().Address() - code->code.data()));
    if (inner && inner->Is(Opcode::Value)) value = *inner;
    return !value;
  });
  if (!value) return Fail(status::kNotFound);
  const ScopeEvaluation evaluation = TRY(ExprEvaluateScope(control, value));
  return ExprValueToStorage(control, evaluation.value, evaluation.text);
}

}  // namespace vorn::engine
