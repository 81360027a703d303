#include "forms/parse/question_walk.h"

#include <algorithm>
#include <cstring>

#include "core/hii/hii_strings.h"
#include "forms/parse/refresh_events.h"
#include "forms/records/ifr_accessors.h"
#include "forms/records/variable_naming.h"

namespace vorn::engine {
namespace {

namespace flag = control_flag;

// The engine's manufacturing defaults come from this default id, not from IFR's own.
constexpr efi::DefaultId kManufacturingDefaultId = 0x0020;
constexpr efi::DefaultId kStandardDefaultId = ifr::default_id::kStandard;

constexpr uint32_t kRefreshPerSecond = 5;
constexpr uint32_t kMaxRefreshCount = 0xFF;
constexpr uint32_t kRealTimeClockRefresh = 5;
constexpr uint32_t kPolledActionRefresh = 1;
// An ACTION hidden while its question is 11 is polled: the value the front end sets while it
// waits for the action's result.
constexpr uint16_t kPolledActionCompareValue = 11;
constexpr size_t kRuleExpressionOffset = sizeof(ifr::Rule);

uint32_t RefreshFlags(uint32_t count) { return std::min(count, kMaxRefreshCount) << flag::kRefreshCountShift; }
void SetRefresh(uint32_t& flags, uint32_t count) { flags = (flags & ~flag::kRefreshCountMask) | RefreshFlags(count); }

// What an opcode of a form becomes.
enum class WalkKind {
  Ignored,
  Record,     // a statement, question or check: a control record
  Condition,  // SUPPRESS_IF, GRAY_OUT_IF, DISABLE_IF: tracked, no record
};

struct Classified {
  WalkKind kind = WalkKind::Ignored;
  EngineControlType type = EngineControlType::None;
};

Classified Classify(Opcode code) {
  using T = EngineControlType;
  switch (code) {
    case Opcode::Subtitle: return {WalkKind::Record, T::Subtitle};
    case Opcode::Text: return {WalkKind::Record, T::Text};
    case Opcode::OneOf:
    case Opcode::Checkbox: return {WalkKind::Record, T::OneOf};
    case Opcode::Numeric: return {WalkKind::Record, T::Numeric};
    case Opcode::Password: return {WalkKind::Record, T::Password};
    case Opcode::SuppressIf:
    case Opcode::GrayOutIf:
    case Opcode::DisableIf: return {WalkKind::Condition, T::None};
    case Opcode::Locked: return {WalkKind::Record, T::None};
    case Opcode::Action: return {WalkKind::Record, T::Action};
    case Opcode::ResetButton: return {WalkKind::Record, T::ResetButton};
    case Opcode::Ref: return {WalkKind::Record, T::Submenu};
    case Opcode::NoSubmitIf: return {WalkKind::Record, T::NoSubmitIf};
    case Opcode::InconsistentIf: return {WalkKind::Record, T::InconsistentIf};
    case Opcode::Rule: return {WalkKind::Record, T::Rule};
    case Opcode::Date: return {WalkKind::Record, T::Date};
    case Opcode::Time: return {WalkKind::Record, T::Time};
    case Opcode::String: return {WalkKind::Record, T::String};
    case Opcode::OrderedList: return {WalkKind::Record, T::OrderedList};
    case Opcode::ModalTag: return {WalkKind::Record, T::None};
    default: return {};
  }
}

bool IsCheck(Opcode code) { return code == Opcode::NoSubmitIf || code == Opcode::InconsistentIf; }
bool IsConditionScope(Opcode code) { return IsVisibilityCondition(code) || IsCheck(code); }
bool HasPromptField(Opcode code) {
  return code == Opcode::Subtitle || code == Opcode::Text || code == Opcode::ResetButton || IsQuestion(code);
}
bool HasHelpField(Opcode code) { return code == Opcode::Text || code == Opcode::ResetButton || IsQuestion(code); }
bool IsTextQuestion(Opcode code) { return code == Opcode::String || code == Opcode::Password; }

// The constant of a DEFAULT { VALUE { UINTn } } scope, as its bytes.
Bytes ValueScopeConstant(IfrOp defaultOp) {
  if (!defaultOp.Is(Opcode::Default) || !defaultOp.OpensScope()) return {};
  const IfrOp value = defaultOp.Next();
  if (!value.Is(Opcode::Value) || !value.OpensScope()) return {};
  const IfrOp constant = value.Next();
  switch (constant.Code()) {
    case Opcode::Uint8:
    case Opcode::Uint16:
    case Opcode::Uint32:
    case Opcode::Uint64: return constant.Tail(sizeof(ifr::OpHeader));
    default: return {};
  }
}

// Walks a statement's own scope, passing over the scopes of statements and questions inside it:
// what they hold is theirs.
template <typename Visit>
void ForEachOwnOpcode(IfrOp statement, Visit&& visit) {
  ScopeCursor cursor(statement);
  while (!cursor.Done()) {
    const IfrOp op = cursor.Current();
    if (IsStatementOrQuestion(op.Code())) {
      cursor.SkipScope();
      continue;
    }
    visit(op);
    cursor.Next();
  }
}

// The scope holds nothing but its END.
bool ScopeIsEmpty(IfrOp op) { return !op.OpensScope() || op.Next().Is(Opcode::End); }

// A value that a default of a question supplies: an option marked as default, a DEFAULT opcode,
// or a CHECKBOX's default flag (the value 1).
struct DefaultSource {
  IfrOp op;
  bool checkboxBit = false;
};

// What the scan of one question found.
struct QuestionScan {
  uint32_t variableIndex = 0;
  uint32_t flags = 0;
  uint16_t valueSize = 0;
  std::optional<DefaultSource> standard;
  std::optional<DefaultSource> manufacturing;
  fw::PoolArray<IfrOp> extras;  // DEFAULT opcodes with a value, in order
  bool sawInconsistent = false;
  bool sawNoSubmit = false;
  efi::Guid refreshGroup{};
};

}  // namespace

uint16_t IfrDefaultValueCopy(uint8_t type, Bytes value, uint16_t presetSize, MutableBytes out, IfrOp defaultOp) {
  std::fill(out.begin(), out.end(), 0);
  Bytes source = value;
  uint16_t size;
  switch (type) {
    case ifr::value_type::kBuffer:
    case ifr::value_type::kRef: size = presetSize; break;
    case ifr::value_type::kOther:
      source = ValueScopeConstant(defaultOp);
      size = uint16_t(source.size());
      break;
    default: size = uint16_t(IfrValueSize(type)); break;
  }
  if (type != ifr::value_type::kOther && size == 0) return 0;
  const size_t copied = std::min({size_t{size}, out.size(), source.size()});
  if (copied != 0) std::memcpy(out.data(), source.data(), copied);
  return size;
}

EngineControlType CheckboxControlType(IfrOp checkbox) {
  bool isSwitch = false;
  ForEachOwnOpcode(checkbox, [&](IfrOp op) {
    if (op.Is(Opcode::Guid) && op.Read<efi::Guid>(offsetof(ifr::GuidOp, guid)) == ifr::kSwitchCheckboxGuid)
      isSwitch = true;
  });
  return isSwitch ? EngineControlType::SwitchCheckbox : EngineControlType::Checkbox;
}

namespace {

// The walk of one form (or, nested, of one question's checks).
class QuestionWalker {
 public:
  QuestionWalker(FormWalkContext& context, bool nested, uint32_t ownerVariable)
      : context_(context), env_(context.env), nested_(nested), ownerVariable_(ownerVariable) {}

  FormWalkResult WalkForm(IfrOp form);
  Status WalkChecks(IfrOp question);

 private:
  // One step; returns false when the walk ends at this opcode.
  bool Step(IfrOp& op);
  void TrackCondition(IfrOp op);
  bool CloseScope(IfrOp end);
  Result<void> MakeRecord(IfrOp op, EngineControlType type);
  Result<QuestionScan> Scan(IfrOp op, IfrOp firstCondition);
  void ScanOpcode(QuestionScan& scan, IfrOp question, IfrOp op);
  uint16_t DefaultsSize(const QuestionScan& scan, IfrOp question, uint32_t& flags) const;
  void FillDefault(const DefaultSource& source, IfrOp question, MutableBytes out) const;
  void FillDefaults(ControlRecord& record, const QuestionScan& scan, IfrOp question) const;
  IfrOp RecordCondition(EngineControlType type, IfrOp op) const;
  IfrOp StepOverScope(IfrOp open);

  FormWalkContext& context_;
  ParseEnvironment& env_;
  const bool nested_;
  const uint32_t ownerVariable_;

  IfrOp firstCondition_;
  int conditionDepth_ = 0;
  bool conditionOpen_ = true;
  bool stickyReadOnly_ = false;
  uint16_t scopeOrdinal_ = 0;
  bool recordsFailed_ = false;
  Status failure_ = status::kSuccess;

  Opcode scopes_[kMaxScopeDepth + 1] = {};
  int depth_ = 0;
};

IfrOp QuestionWalker::RecordCondition(EngineControlType type, IfrOp op) const {
  if (type == EngineControlType::Rule) return IfrOp(op.Address() + kRuleExpressionOffset);
  if (!nested_ && context_.formLevelCondition) return context_.formLevelCondition;
  return firstCondition_;
}

void QuestionWalker::TrackCondition(IfrOp op) {
  if (conditionOpen_) {
    firstCondition_ = (!nested_ && context_.formLevelCondition) ? context_.formLevelCondition : op;
    conditionOpen_ = false;
  }
  ++conditionDepth_;
}

// Handles an END; true when it closes the form.
bool QuestionWalker::CloseScope(IfrOp) {
  if (depth_ == 0) return false;
  const Opcode closed = scopes_[--depth_];
  if (closed == Opcode::Form || closed == Opcode::FormMap) return true;
  if (IsConditionScope(closed) && conditionDepth_ > 0 && --conditionDepth_ == 0) {
    firstCondition_ = IfrOp();
    conditionOpen_ = true;
  }
  return false;
}

// Steps over the contents of a question's scope, counting what it holds for the scope ordinal;
// returns its closing END, which the walk handles next.
IfrOp QuestionWalker::StepOverScope(IfrOp open) {
  ScopeCursor cursor(open);
  while (!cursor.Done()) {
    ++scopeOrdinal_;
    cursor.Next();
  }
  ++scopeOrdinal_;  // the closing END
  return cursor.Close();
}

bool QuestionWalker::Step(IfrOp& op) {
  if (op.Is(Opcode::End)) {
    const bool formClosed = CloseScope(op);
    op = op.Next();
    return !formClosed;
  }
  if (op.OpensScope() && depth_ < kMaxScopeDepth) scopes_[depth_++] = op.Code();

  const Classified what = Classify(op.Code());
  if (what.kind == WalkKind::Condition) {
    TrackCondition(op);
    op = op.Next();
    return true;
  }
  const bool check = IsCheck(op.Code());
  if (what.kind != WalkKind::Record || (nested_ && !check)) {
    op = op.Next();
    return true;
  }
  if (check) TrackCondition(op);

  bool made = false;
  if (!recordsFailed_) {
    if (auto result = MakeRecord(op, what.type); result) {
      made = true;
    } else {
      recordsFailed_ = true;
      failure_ = result.status();
    }
  }
  const bool subtitleWithContents = op.Is(Opcode::Subtitle) && !ScopeIsEmpty(op);
  if (op.OpensScope() && what.type != EngineControlType::None && made && !subtitleWithContents) {
    op = StepOverScope(op);
  } else {
    op = op.Next();
  }
  return true;
}

FormWalkResult QuestionWalker::WalkForm(IfrOp form) {
  IfrOp op = form;
  // An END while no scope of the walk is open closes the scope around the form (a FORM without a
  // scope of its own holds nothing): the form ends before it, and the walk never leaves the
  // checked form set.
  while (!(op.Is(Opcode::End) && depth_ == 0) && Step(op)) {
  }
  return {size_t(op.Address() - form.Address()), failure_};
}

Status QuestionWalker::WalkChecks(IfrOp question) {
  ScopeCursor cursor(question);
  while (!cursor.Done()) cursor.Next();
  const IfrOp close = cursor.Close();
  for (IfrOp op = question.Next(); op != close;) Step(op);
  return failure_;
}

// ---- The scan of one question ----------------------------------------------------------------------

void QuestionWalker::ScanOpcode(QuestionScan& scan, IfrOp question, IfrOp op) {
  switch (op.Code()) {
    case Opcode::OneOfOption: {
      const uint8_t optionFlags = op.Read<uint8_t>(offsetof(ifr::OneOfOption, flags));
      if ((optionFlags & ifr::option_flag::kDefault) != 0) scan.standard = DefaultSource{op};
      if ((optionFlags & ifr::option_flag::kDefaultManufacturing) != 0) scan.manufacturing = DefaultSource{op};
      break;
    }
    case Opcode::Default: {
      // A value the parser cannot reduce to a constant is computed when the defaults are loaded.
      const bool computed = op.OpensScope() ? ValueScopeConstant(op).empty()
                                            : op.Read<uint8_t>(offsetof(ifr::Default, type)) == ifr::value_type::kOther;
      if (computed) {
        scan.flags |= flag::kExpressionDefault;
        break;
      }
      const efi::DefaultId id = op.Read<uint16_t>(offsetof(ifr::Default, defaultId));
      if (id == kStandardDefaultId) scan.standard = DefaultSource{op};
      if (id == kManufacturingDefaultId) scan.manufacturing = DefaultSource{op};
      if (scan.extras.size() < UINT8_MAX) (void)scan.extras.Append(op);
      break;
    }
    case Opcode::Refresh:
      SetRefresh(scan.flags, uint32_t(op.Read<uint8_t>(offsetof(ifr::Refresh, refreshInterval))) * kRefreshPerSecond);
      break;
    case Opcode::RefreshId:
      scan.refreshGroup = op.Read<efi::Guid>(offsetof(ifr::RefreshId, refreshEventGroupId));
      scan.flags |= flag::kRefreshId;
      break;
    case Opcode::Locked: scan.flags |= flag::kReadOnly; break;
    case Opcode::NoSubmitIf: scan.sawNoSubmit = true; break;
    case Opcode::InconsistentIf: scan.sawInconsistent = true; break;
    default: (void)question; break;
  }
}

Result<QuestionScan> QuestionWalker::Scan(IfrOp op, IfrOp firstCondition) {
  QuestionScan scan;
  const Opcode code = op.Code();
  if (IsQuestion(code)) {
    scan.variableIndex = TRY(VarStoreLookup(env_, context_.varStores, context_.handle, op));
    const uint8_t questionFlags = op.Read<uint8_t>(ifr::kQuestionFlagsOffset);
    if ((questionFlags & ifr::question_flag::kReadOnly) != 0) scan.flags |= flag::kReadOnly;
    if ((questionFlags & ifr::question_flag::kCallback) != 0) scan.flags |= flag::kInteractive;
    if ((questionFlags & ifr::question_flag::kResetRequired) != 0) scan.flags |= flag::kResetRequired;
  }
  switch (code) {
    case Opcode::Checkbox: {
      const uint8_t boxFlags = op.Read<uint8_t>(offsetof(ifr::Checkbox, flags));
      if ((boxFlags & ifr::checkbox_flag::kDefault) != 0) scan.standard = DefaultSource{op, true};
      if ((boxFlags & ifr::checkbox_flag::kDefaultManufacturing) != 0) scan.manufacturing = DefaultSource{op, true};
      break;
    }
    case Opcode::Date:
    case Opcode::Time: {
      const uint8_t storage = op.Read<uint8_t>(offsetof(ifr::Date, flags)) & ifr::date_time_flag::kStorageMask;
      if (storage == ifr::date_time_flag::kStorageTime) SetRefresh(scan.flags, kRealTimeClockRefresh);
      break;
    }
    case Opcode::Action:
      if (firstCondition && IfrSuppressIfCompareValue(firstCondition, op) == kPolledActionCompareValue)
        SetRefresh(scan.flags, kPolledActionRefresh);
      break;
    default: break;
  }
  ForEachOwnOpcode(op, [&](IfrOp inner) {
    if (nested_ && IsCheck(inner.Code())) return;
    ScanOpcode(scan, op, inner);
  });
  return scan;
}

// The size of the defaults a record carries: what the question's value takes in its variable,
// so that a loader copying that many bytes never reads past a default; questions without storage
// keep the size of their default's own value.
uint16_t QuestionWalker::DefaultsSize(const QuestionScan& scan, IfrOp question, uint32_t& flags) const {
  if (!scan.standard && !scan.manufacturing && scan.extras.empty()) return 0;
  const uint32_t width = QuestionStorageWidth(question);
  if (width != 0) return uint16_t(std::min<uint32_t>(width, UINT16_MAX));
  size_t size = 0;
  auto natural = [&](const DefaultSource& source) {
    if (source.checkboxBit) return size_t{1};
    const IfrOp op = source.op;
    if (op.Is(Opcode::OneOfOption)) return IfrValueSize(op.Read<uint8_t>(offsetof(ifr::OneOfOption, type)));
    const uint8_t type = op.Read<uint8_t>(offsetof(ifr::Default, type));
    if (op.OpensScope()) return ValueScopeConstant(op).size();
    if (type == ifr::value_type::kBuffer) return size_t(op.Length() - sizeof(ifr::Default));
    return IfrValueSize(type);
  };
  if (scan.standard) size = std::max(size, natural(*scan.standard));
  if (scan.manufacturing) size = std::max(size, natural(*scan.manufacturing));
  for (IfrOp extra : scan.extras) size = std::max(size, natural(DefaultSource{extra}));
  if (size == 0) flags |= flag::kExpressionDefault;
  return uint16_t(std::min<size_t>(size, UINT16_MAX));
}

void QuestionWalker::FillDefault(const DefaultSource& source, IfrOp question, MutableBytes out) const {
  std::fill(out.begin(), out.end(), 0);
  if (out.empty()) return;
  if (source.checkboxBit) {
    out[0] = 1;
    return;
  }
  const IfrOp op = source.op;
  if (op.Is(Opcode::OneOfOption)) {
    IfrDefaultValueCopy(op.Read<uint8_t>(offsetof(ifr::OneOfOption, type)), op.Tail(sizeof(ifr::OneOfOption)), 0, out,
                        {});
    return;
  }
  const uint8_t type = op.Read<uint8_t>(offsetof(ifr::Default, type));
  if (op.OpensScope()) {
    // The value is the constant of its VALUE scope, whatever type the DEFAULT names.
    IfrDefaultValueCopy(ifr::value_type::kOther, {}, 0, out, op);
    return;
  }
  const Bytes value = op.Tail(sizeof(ifr::Default));
  if (type == ifr::value_type::kString && IsTextQuestion(question.Code())) {
    // A text question's default is its text, not the id of the string that holds it.
    const auto text = HiiStringGet(context_.handle, value.size() >= 2 ? uint16_t(value[0] | value[1] << 8) : 0);
    if (text) std::memcpy(out.data(), text->data(), std::min(out.size() & ~size_t{1}, text->size() * sizeof(char16_t)));
    return;
  }
  IfrDefaultValueCopy(type, value, uint16_t(value.size()), out, op);
}

void QuestionWalker::FillDefaults(ControlRecord& record, const QuestionScan& scan, IfrOp question) const {
  const size_t s = record.valueSize;
  if (s == 0) return;
  uint8_t* base = record.Defaults();
  if (scan.manufacturing) FillDefault(*scan.manufacturing, question, MutableBytes(base, s));
  if (scan.standard) FillDefault(*scan.standard, question, MutableBytes(base + s, s));
  uint8_t* entry = base + 2 * s;
  for (IfrOp extra : scan.extras) {
    const efi::DefaultId id = extra.Read<uint16_t>(offsetof(ifr::Default, defaultId));
    std::memcpy(entry, &id, sizeof id);
    FillDefault(DefaultSource{extra}, question, MutableBytes(entry + sizeof id, s));
    entry += sizeof id + s;
  }
}

efi::StringId FindVarStoreDevice(IfrOp op) {
  efi::StringId found = 0;
  ForEachOwnOpcode(op, [&](IfrOp inner) {
    if (found == 0 && inner.Is(Opcode::VarStoreDevice))
      found = inner.Read<uint16_t>(offsetof(ifr::VarStoreDevice, devicePath));
  });
  return found;
}

bool HoldsMapExpressions(IfrOp op) {
  bool found = false;
  ForEachOwnOpcode(op, [&](IfrOp inner) {
    found = found || inner.Is(Opcode::Map) || inner.Is(Opcode::Read) || inner.Is(Opcode::Write);
  });
  return found;
}

Result<void> QuestionWalker::MakeRecord(IfrOp op, EngineControlType type) {
  const Opcode code = op.Code();
  if (code == Opcode::Locked) stickyReadOnly_ = true;
  if (code == Opcode::ModalTag) context_.page.record.flags |= page_flag::kModalTag;

  const IfrOp condition = RecordCondition(type, op);
  QuestionScan scan = TRY(Scan(op, firstCondition_));
  uint32_t flags = flag::kValid | scan.flags;
  if (stickyReadOnly_) flags |= flag::kReadOnly;
  const uint16_t valueSize = DefaultsSize(scan, op, flags);
  const uint8_t extraCount = valueSize == 0 ? 0 : uint8_t(scan.extras.size());
  const size_t bytes = ControlRecordSize(valueSize, extraCount);

  ControlRecord* record = env_.returningHandle == context_.handle ? env_.tables.ReuseControl(bytes) : nullptr;
  if (record == nullptr) record = TRY(env_.tables.NewControl(bytes));

  record->hiiHandle = context_.handle;
  record->variableIndex = IsCheck(code) && nested_ ? ownerVariable_ : scan.variableIndex;
  if (IsQuestion(code)) record->questionId = op.Read<uint16_t>(ifr::kQuestionIdOffset);
  if (code == Opcode::Rule) record->questionId = op.Read<uint8_t>(offsetof(ifr::Rule, ruleId));
  if (op.OpensScope()) record->devicePathToken = FindVarStoreDevice(op);
  record->extraDefaultCount = extraCount;
  if (code == Opcode::Ref && op.Length() > sizeof(ifr::Ref) + 1)
    record->refQuestionId = op.Read<uint16_t>(ifr::kRefQuestionIdOffset);
  record->type = uint16_t(type);
  record->pageIndex = context_.page.record.pageIndex;
  record->refPageIndex = kNotARefPage;
  if (code == Opcode::Ref)
    record->refPageIndex = op.Holds(ifr::kRefFormIdOffset, sizeof(efi::FormId))
                               ? context_.formIds.PageOf(op.Read<uint16_t>(ifr::kRefFormIdOffset))
                               : 0;
  record->flags = flags;
  if (HasHelpField(code)) record->helpToken = op.Read<uint16_t>(ifr::kHelpOffset);
  if (HasPromptField(code)) record->promptToken = op.Read<uint16_t>(ifr::kPromptOffset);
  record->scopeOrdinal = scopeOrdinal_;
  if (!IsCheck(code)) record->opcode = op.AddressValue();
  record->condition = IsCheck(code) && !condition ? op.AddressValue() : condition.AddressValue();
  record->valueSize = valueSize;
  record->defaultSize = valueSize;

  const bool standardMap = (context_.page.record.flags & page_flag::kStandardMap) != 0;
  const bool scoped = op.OpensScope() && (code != Opcode::Subtitle || ScopeIsEmpty(op));
  if (standardMap && type != EngineControlType::None && scoped && HoldsMapExpressions(op))
    record->flags |= flag::kMapExpressions;

  FillDefaults(*record, scan, op);
  if (IsQuestion(code) && scan.variableIndex != 0) {
    VariableRecord* variable = env_.tables.VariableAt(scan.variableIndex);
    if (variable != nullptr && variable->flags != 0 && !IsPrivateValue(*variable))
      variable->nameValueInfo = op.Read<uint16_t>(ifr::kVarStoreInfoOffset);
  }
  if ((record->flags & flag::kRefreshId) != 0) TRY(env_.refreshEvents.Create(*record, scan.refreshGroup));
  if (code == Opcode::Checkbox) record->type = uint16_t(CheckboxControlType(op));
  TRY(context_.page.Append(record));

  if (!nested_ && (scan.sawInconsistent || scan.sawNoSubmit)) {
    QuestionWalker checks(context_, true, record->variableIndex);
    TRY_STATUS(checks.WalkChecks(op));
  }
  return Ok();
}

}  // namespace

FormWalkResult FormQuestionWalk(FormWalkContext& context, IfrOp form) {
  QuestionWalker walker(context, false, 0);
  return walker.WalkForm(form);
}

}  // namespace vorn::engine
