#include "forms/values/question_values.h"

#include <cstring>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/setup_data/setup_data.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "forms/config/driver_context.h"
#include "forms/expr/ifr_code.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/pages/page_lookup.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"

namespace vorn::engine {
namespace {

constexpr uint16_t kTextValueSize = 2;

bool IsComparison(IfrOp op) { return op.Is(Opcode::EqIdVal) || op.Is(Opcode::EqIdValList); }

// The variable of the first question control with this id, on the control's page first.
uint32_t VariableOfQuestion(const ControlRecord& control, efi::QuestionId id) {
  const FormsView& forms = Forms();
  const PageRecord* own = forms.Page(control.pageIndex);
  if (own == nullptr || !PageIsLive(*own)) return 0;
  auto onPage = [&](uint32_t pageIndex) -> const ControlRecord* {
    for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i) {
      const ControlRecord* c = forms.Control(pageIndex, i);
      if (c->questionId == id && IsQuestionControl(*c)) return c;
    }
    return nullptr;
  };
  if (const ControlRecord* found = onPage(control.pageIndex)) return found->variableIndex;
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    if (p == control.pageIndex || page == nullptr || page->hiiHandle != own->hiiHandle) continue;
    if (const ControlRecord* found = onPage(p)) return found->variableIndex;
  }
  return 0;
}

// The comparison a condition's expression starts with: its first opcode, or the one after a NOT.
std::optional<IfrOp> LeadingComparison(const ControlRecord& control, IfrOp condition) {
  const auto code = IfrCodeOf(control.hiiHandle, condition.Address());
  if (!code) return std::nullopt;
  auto op = IfrCodeOpAt(code->code, code->offset + condition.Length());
  if (op && op->Is(Opcode::Not)) op = IfrCodeOpAt(code->code, code->offset + condition.Length() + op->Length());
  if (!op || !IsComparison(*op)) return std::nullopt;
  return op;
}

// The first comparison of a condition's expression.
std::optional<IfrOp> FirstComparison(const ControlRecord& control, IfrOp condition) {
  const auto code = IfrCodeOf(control.hiiHandle, condition.Address());
  if (!code) return std::nullopt;
  for (size_t at = code->offset + condition.Length();;) {
    const auto op = IfrCodeOpAt(code->code, at);
    if (!op || op->Is(Opcode::End) || op->OpensScope()) return std::nullopt;
    if (IsComparison(*op)) return op;
    at += op->Length();
  }
}

const SpecialControlRecord* SpecialRecordOf(uint32_t variableIndex) {
  const VariableRecord* variable = Forms().Variable(variableIndex);
  SetupData& data = EngineSetupData();
  if (variable == nullptr || !data.Ready()) return nullptr;
  const RecordTable& specials = data.Tables().specialControls;
  for (uint32_t i = 0; i < specials.Count(); ++i) {
    const auto* record = specials.At<SpecialControlRecord>(i);
    if (record->key == variable->guid) return record;
  }
  return nullptr;
}

bool IsConditionOf(IfrOp op) { return op.Is(Opcode::SuppressIf) || op.Is(Opcode::GrayOutIf); }

// The types whose value the cache holds, which a refresh can bring in line.
bool RefreshesFromStorage(EngineControlType type) {
  switch (type) {
    case EngineControlType::Date:
    case EngineControlType::Time:
    case EngineControlType::OneOf:
    case EngineControlType::Checkbox:
    case EngineControlType::SwitchCheckbox:
    case EngineControlType::Numeric:
    case EngineControlType::Password:
    case EngineControlType::OrderedList:
    case EngineControlType::String: return true;
    default: return false;
  }
}

bool StoredInAClock(const ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  if (!op.Is(Opcode::Date) && !op.Is(Opcode::Time)) return false;
  return (op.Read<uint8_t>(offsetof(ifr::Date, flags)) & ifr::date_time_flag::kStorageMask) != 0;
}

}  // namespace

uint16_t ControlValueSize(const ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  switch (control.Type()) {
    case EngineControlType::Text: return kTextValueSize;
    case EngineControlType::Date: return ifr::kDateBytes;
    case EngineControlType::Time: return ifr::kTimeBytes;
    case EngineControlType::OneOf:
    case EngineControlType::Checkbox:
    case EngineControlType::SwitchCheckbox:
    case EngineControlType::Numeric:
    case EngineControlType::Password:
    case EngineControlType::String: return IfrGetStorageWidth(op);
    case EngineControlType::OrderedList: return op.Read<uint8_t>(offsetof(ifr::OrderedList, maxContainers));
    default: return 0;
  }
}

Result<void> ControlRefreshFromStorage(ControlRecord& control) {
  if (!RefreshesFromStorage(control.Type())) return Fail(status::kUnsupported);
  if (StoredInAClock(control)) return Ok();
  const IfrOp op = ControlOpcode(control);
  const size_t offset = IfrGetVarOffset(control);
  const size_t width = QuestionStorageWidth(op);
  if (width == 0) return Ok();
  // Storage that cannot be read, or too short for the question, leaves the cache as it is.
  auto stored = VarReadByIndex(control.variableIndex);
  if (!stored || stored->Size() < offset + width) return Ok();
  const Bytes storage = stored->View().subspan(offset, width);

  VarCacheEntry cached = TRY(VarCacheEntry::Zeroed(width));
  TRY(VarCacheGetValue(control.variableIndex, uint32_t(offset), cached.Span()));
  if (std::memcmp(cached.Data(), storage.data(), width) != 0)
    return VarBufferWrite(EngineVariables().working, control.variableIndex, uint32_t(offset), storage);
  if ((control.flags & control_flag::kInteractive) != 0)
    return ControlInvokeCallback(control, control.questionId, efi::browser_action::kRetrieve);
  return Ok();
}

uint32_t ConditionQuestionVarIndex(const ControlRecord& control) {
  const IfrOp condition = ControlCondition(control);
  if (!IsConditionOf(condition)) return 0;
  const auto comparison = LeadingComparison(control, condition);
  if (!comparison) return 0;
  return VariableOfQuestion(control, comparison->Read<uint16_t>(offsetof(ifr::EqIdVal, questionId)));
}

const SpecialControlRecord* ConditionVariableFind(const ControlRecord& control, uint32_t& variableIndex) {
  variableIndex = ConditionQuestionVarIndex(control);
  return SpecialRecordOf(variableIndex);
}

std::optional<SpecialMatch> SpecialRecordFind(const ControlRecord& control) {
  const EnclosingScopes enclosing = ControlEnclosingScopes(control);
  if (!enclosing.found) return std::nullopt;
  for (size_t i = 0; i < enclosing.count; ++i) {
    if (!IsConditionOf(enclosing.scopes[i])) continue;
    const auto comparison = FirstComparison(control, enclosing.scopes[i]);
    if (!comparison) continue;
    const uint32_t variable =
        VariableOfQuestion(control, comparison->Read<uint16_t>(offsetof(ifr::EqIdVal, questionId)));
    if (const SpecialControlRecord* record = SpecialRecordOf(variable)) return SpecialMatch{*comparison, record};
  }
  return std::nullopt;
}

uint16_t ControlGetSpecialKind(const ControlRecord& control, const SpecialControlRecord** record) {
  if (record != nullptr) *record = nullptr;
  const auto match = SpecialRecordFind(control);
  if (!match) return kNotSpecial;
  if (record != nullptr) *record = match->record;
  if (match->comparison.Is(Opcode::EqIdVal)) return match->comparison.Read<uint16_t>(offsetof(ifr::EqIdVal, value));
  if (match->comparison.Read<uint16_t>(offsetof(ifr::EqIdValList, listLength)) == 0) return kNotSpecial;
  return match->comparison.Read<uint16_t>(sizeof(ifr::EqIdValList));
}

Result<uint8_t*> ControlCopyOpcodesForOptions(uint32_t optionCount, ControlRecord& control) {
  const IfrOp opcode = ControlOpcode(control);
  if (!opcode) return Fail(status::kInvalidParameter);
  const IfrOp condition = ControlCondition(control);
  const bool before = condition && condition.Address() < opcode.Address();
  const size_t conditions = before ? size_t(opcode.Address() - condition.Address()) : 0;
  if (before && !IfrCodeOf(control.hiiHandle, condition.Address())) return Fail(status::kInvalidParameter);
  const size_t size = conditions + opcode.Length() + kCopiedOptionSize * size_t{optionCount} + sizeof(ifr::OpHeader);
  uint8_t* copy = TRY(IfrCodeCopyMake(size));
  if (before) std::memcpy(copy, condition.Address(), conditions);
  std::memcpy(copy + conditions, opcode.Address(), opcode.Length());
  if (before) control.condition = uint64_t(uintptr_t(copy));
  control.opcode = uint64_t(uintptr_t(copy + conditions));
  return copy + conditions;
}

bool PasswordControlNeedsEncoding(const ControlRecord& control) {
  return control.variableIndex == Index(SetupVariable::EngineSetup) ||
         control.variableIndex == Index(SetupVariable::DriveSecurity);
}

Result<void> DriverCallbackChanged(efi::HiiHandle handle, efi::QuestionId questionId, uint64_t value) {
  efi::HiiConfigAccessProtocol* access = TRY(ConfigAccessOf(handle));
  efi::IfrTypeValue area{};
  area.u64 = value;
  efi::BrowserActionRequest request = efi::browser_request::kNone;
  {
    DriverCallMark mark;
    if (access->Callback != nullptr)
      static_cast<void>(access->Callback(access, efi::browser_action::kChanged, questionId, ifr::value_type::kUint64,
                                         &area, &request));
  }
  return DynamicPagesCommit();
}

Result<void> ActionRouteQuestionConfig(const ControlRecord* control) {
  if (control == nullptr || control->opcode == 0) return Fail(status::kUnsupported);
  const IfrOp op = ControlOpcode(*control);
  if (op.Length() != sizeof(ifr::Action)) return Ok();
  const efi::StringId config = op.Read<uint16_t>(offsetof(ifr::Action, questionConfig));
  if (config == 0) return Ok();
  const auto text = HiiStringGet(control->hiiHandle, config);
  if (!text || text->empty()) return Ok();
  TRY(HiiLocateProtocols());
  efi::HiiConfigRoutingProtocol* routing = Hii().configRouting;
  if (routing == nullptr) return Fail(status::kNotReady);
  DriverCallMark mark;
  efi::Char16* progress = nullptr;
  return Check(routing->RouteConfig(routing, text->c_str(), &progress));
}

}  // namespace vorn::engine
