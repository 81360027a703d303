#include "forms/records/ifr_accessors.h"

#include <cstring>

#include "core/hii/hii_protocols.h"
#include "forms/records/form_tables.h"
#include "forms/records/variable_naming.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

OptionConditionEvaluator& OptionEvaluator() {
  static OptionConditionEvaluator evaluator = nullptr;
  return evaluator;
}

// The numeric fields of a NUMERIC follow its flags, each of the width its size bits give.
uint64_t NumericField(IfrOp op, size_t index) {
  if (!op.Is(Opcode::Numeric)) return 0;
  const uint8_t sizeBits = op.Read<uint8_t>(ifr::kNumericFlagsOffset) & ifr::numeric_flag::kSizeMask;
  const size_t width = size_t{1} << sizeBits;
  const size_t at = ifr::kNumericDataOffset + index * width;
  switch (sizeBits) {
    case ifr::numeric_flag::kSize1: return op.Read<uint8_t>(at);
    case ifr::numeric_flag::kSize2: return op.Read<uint16_t>(at);
    case ifr::numeric_flag::kSize4: return op.Read<uint32_t>(at);
    default: return op.Read<uint64_t>(at);
  }
}

constexpr size_t kMinimumField = 0;
constexpr size_t kMaximumField = 1;
constexpr size_t kStepField = 2;

bool HasHelp(Opcode code) { return code == Opcode::Text || code == Opcode::ResetButton || IsQuestion(code); }
bool HasPrompt(Opcode code) { return code == Opcode::ResetButton || IsQuestion(code); }

uint64_t OptionValue(IfrOp option) {
  constexpr size_t kValueOffset = sizeof(ifr::OneOfOption);
  switch (option.Read<uint8_t>(offsetof(ifr::OneOfOption, type))) {
    case ifr::value_type::kUint16: return option.Read<uint16_t>(kValueOffset);
    case ifr::value_type::kUint32: return option.Read<uint32_t>(kValueOffset);
    case ifr::value_type::kUint64: return option.Read<uint64_t>(kValueOffset);
    default: return option.Read<uint8_t>(kValueOffset);
  }
}

OptionValueSize SizeOfOption(IfrOp option) {
  switch (option.Read<uint8_t>(offsetof(ifr::OneOfOption, type))) {
    case ifr::value_type::kUint16: return {ifr::value_type::kUint16, 2};
    case ifr::value_type::kUint32: return {ifr::value_type::kUint32, 4};
    case ifr::value_type::kUint64: return {ifr::value_type::kUint64, 8};
    default: return {ifr::value_type::kUint8, 1};
  }
}

// Walks the options of a question, telling for each whether a SUPPRESS_IF around it hides it;
// `visit` returns false to stop.
template <typename Visit>
void ForEachOption(const ControlRecord* control, IfrOp question, Visit&& visit) {
  IfrOp suppress;         // the outermost SUPPRESS_IF met inside the question's scope
  int suppressDepth = 0;  // the depth its scope's contents are at
  for (ScopeCursor cursor(question); !cursor.Done(); cursor.Next()) {
    const IfrOp op = cursor.Current();
    if (suppress && op.Is(Opcode::End) && cursor.Depth() == suppressDepth) suppress = IfrOp();
    if (op.Is(Opcode::SuppressIf) && !suppress) {
      suppress = op;
      suppressDepth = cursor.Depth() + 1;
      continue;
    }
    if (!op.Is(Opcode::OneOfOption)) continue;
    bool hidden = false;
    if (suppress && control != nullptr && OptionEvaluator() != nullptr)
      hidden = OptionEvaluator()(*control, suppress, op) == ConditionState::Suppressed;
    if (!visit(op, hidden)) return;
  }
}

}  // namespace

void SetOptionConditionEvaluator(OptionConditionEvaluator evaluator) { OptionEvaluator() = evaluator; }

efi::StringId IfrGetHelpToken(IfrOp op) { return op && HasHelp(op.Code()) ? op.Read<uint16_t>(ifr::kHelpOffset) : 0; }

efi::StringId IfrGetPromptToken(IfrOp op) {
  return op && HasPrompt(op.Code()) ? op.Read<uint16_t>(ifr::kPromptOffset) : 0;
}

efi::StringId IfrGetTitleToken(IfrOp op) {
  if (!op) return 0;
  switch (op.Code()) {
    case Opcode::Form: return op.Read<uint16_t>(offsetof(ifr::Form, formTitle));
    case Opcode::Subtitle: return op.Read<uint16_t>(ifr::kPromptOffset);
    case Opcode::FormSet: return op.Read<uint16_t>(offsetof(ifr::FormSet, formSetTitle));
    default: return 0;
  }
}

uint64_t IfrGetMinimum(IfrOp op) {
  if (op.Is(Opcode::Password)) return op.Read<uint16_t>(offsetof(ifr::Password, minSize));
  if (op.Is(Opcode::String)) return op.Read<uint8_t>(offsetof(ifr::String, minSize));
  return NumericField(op, kMinimumField);
}

uint64_t IfrGetMaximum(IfrOp op) {
  if (op.Is(Opcode::Password)) return op.Read<uint16_t>(offsetof(ifr::Password, maxSize));
  if (op.Is(Opcode::String)) return op.Read<uint8_t>(offsetof(ifr::String, maxSize));
  return NumericField(op, kMaximumField);
}

uint64_t IfrGetStep(IfrOp op) { return NumericField(op, kStepField); }

uint16_t IfrGetStorageWidth(IfrOp op) {
  if (!op) return 0;
  switch (op.Code()) {
    case Opcode::OneOf:
    case Opcode::Numeric:
      return uint16_t(1u << (op.Read<uint8_t>(ifr::kNumericFlagsOffset) & ifr::numeric_flag::kSizeMask));
    case Opcode::Checkbox: return 1;
    case Opcode::Password: return uint16_t(op.Read<uint16_t>(offsetof(ifr::Password, maxSize)) * sizeof(char16_t));
    case Opcode::String: return uint16_t(op.Read<uint8_t>(offsetof(ifr::String, maxSize)) * sizeof(char16_t));
    case Opcode::Date: return ifr::kDateBytes;
    case Opcode::Time: return ifr::kTimeBytes;
    default: return 0;
  }
}

uint32_t QuestionStorageWidth(IfrOp op) {
  if (!op.Is(Opcode::OrderedList)) return IfrGetStorageWidth(op);
  const auto element = IfrFirstOptionValueSize(op);
  const uint32_t containers = op.Read<uint8_t>(offsetof(ifr::OrderedList, maxContainers));
  return containers * (element ? element->size : 1);
}

uint16_t IfrGetVarOffset(const ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  if (!op || !(IsQuestion(op.Code()) || op.Is(Opcode::ResetButton))) return 0;
  const VariableRecord* variable = Forms().Variable(control.variableIndex);
  if (variable != nullptr && (IsNameValueStore(*variable) || IsPrivateValue(*variable))) return 0;
  return op.Read<uint16_t>(ifr::kVarStoreInfoOffset);
}

Result<OptionList> IfrGetOptionList(const ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  OptionList list;
  list.stringsHandle = control.hiiHandle;
  if (op && IsQuestion(op.Code()) &&
      (op.Read<uint8_t>(ifr::kQuestionFlagsOffset) & ifr::question_flag::kCallback) != 0) {
    list.interactive = true;
    list.questionId = op.Read<uint16_t>(ifr::kQuestionIdOffset);
  }
  if (op.Is(Opcode::Checkbox)) {
    list.stringsHandle = EnginePackage();
    TRY(list.strings.Append(strings::kDisabled));
    TRY(list.values.Append(0));
    TRY(list.strings.Append(strings::kEnabled));
    TRY(list.values.Append(1));
    return list;
  }
  TRY(IfrCollectOptions(control, list));
  return list;
}

Result<void> IfrCollectOptions(const ControlRecord& control, OptionList& list) {
  const IfrOp question = ControlOpcode(control);
  if (!question) return Ok();
  Result<void> result;
  ForEachOption(&control, question, [&](IfrOp option, bool hidden) {
    if (hidden) return true;
    result = list.strings.Append(option.Read<uint16_t>(offsetof(ifr::OneOfOption, option)));
    if (result) result = list.values.Append(OptionValue(option));
    return result.ok();
  });
  return result;
}

std::optional<OptionValueSize> IfrGetOptionValueSize(const ControlRecord& control) {
  std::optional<OptionValueSize> found;
  // A control of the compiled setup data has no opcode, and so no options.
  const IfrOp question = ControlOpcode(control);
  if (!question) return found;
  ForEachOption(&control, question, [&](IfrOp option, bool hidden) {
    if (!hidden) found = SizeOfOption(option);
    return !found.has_value();
  });
  return found;
}

std::optional<OptionValueSize> IfrFirstOptionValueSize(IfrOp question) {
  std::optional<OptionValueSize> found;
  if (!question) return found;
  ForEachOption(nullptr, question, [&](IfrOp option, bool) {
    found = SizeOfOption(option);
    return false;
  });
  return found;
}

uint16_t IfrSuppressIfCompareValue(IfrOp scopeStart, IfrOp op) {
  if (!scopeStart.Is(Opcode::SuppressIf)) return kNoCompareValue;
  IfrOp lastSuppress = scopeStart;
  ScopeCursor cursor(scopeStart);
  for (; !cursor.Done() && cursor.Current() != op; cursor.Next())
    if (cursor.Current().Is(Opcode::SuppressIf)) lastSuppress = cursor.Current();
  if (cursor.Done()) return kNoCompareValue;

  // From the last SUPPRESS_IF passed, the first comparison within the starting scope.
  ScopeCursor from(scopeStart);
  while (!from.Done() && from.Current() != lastSuppress && lastSuppress != scopeStart) from.Next();
  for (; !from.Done(); from.Next())
    if (from.Current().Is(Opcode::EqIdVal)) return from.Current().Read<uint16_t>(offsetof(ifr::EqIdVal, value));
  return kNoCompareValue;
}

Bytes ControlDefault(const ControlRecord& control, DefaultKind kind) {
  const size_t size = control.valueSize;
  const uint8_t* base = control.Defaults();
  return Bytes(kind == DefaultKind::Manufacturing ? base : base + size, size);
}

ExtraDefault ControlExtraDefault(const ControlRecord& control, uint8_t index) {
  const size_t size = control.valueSize;
  const uint8_t* entry = control.Defaults() + 2 * size + size_t{index} * (sizeof(efi::DefaultId) + size);
  efi::DefaultId id;
  std::memcpy(&id, entry, sizeof id);
  return {id, Bytes(entry + sizeof id, size)};
}

}  // namespace vorn::engine
