#include "forms/expr/expr_machine.h"

#include <algorithm>
#include <utility>

namespace vorn::engine {

// ---- The context of forms with nothing in them -------------------------------------------------

Result<ExprAnswer> ExprContext::Question(efi::QuestionId) { return ExprAnswer{ExprValue::U64(0), {}}; }
Result<ExprAnswer> ExprContext::QuestionElsewhere(efi::QuestionId, efi::StringId, const efi::Guid&) {
  return ExprAnswer{ExprValue::U64(0), {}};
}
Result<ExprAnswer> ExprContext::This() { return ExprAnswer{ExprValue::U64(0), {}}; }
std::optional<std::u16string> ExprContext::Text(efi::StringId) { return std::nullopt; }
std::optional<size_t> ExprContext::RuleStart(uint8_t) { return std::nullopt; }
Result<void> ExprContext::ToLower(std::u16string&) { return Fail(status::kNotFound); }
Result<void> ExprContext::ToUpper(std::u16string&) { return Fail(status::kNotFound); }
Result<bool> ExprContext::Match(std::u16string_view, std::u16string_view) { return Fail(status::kNotFound); }
Result<ExprValue> ExprContext::VarGet(efi::VarStoreId, uint16_t, uint8_t, size_t) { return Fail(status::kNotFound); }
Result<void> ExprContext::VarSet(efi::VarStoreId, uint16_t, Bytes) { return Fail(status::kNotFound); }

namespace expr {
namespace {

constexpr size_t kNoOperands = sizeof(ifr::OpHeader);
constexpr size_t kByteOperand = kNoOperands + 1;
constexpr size_t kStorageOpcodeLength = kNoOperands + 2 * sizeof(uint16_t) + 1;  // GET, SET
constexpr size_t kGuidOpcodeLength = kNoOperands + sizeof(efi::Guid);            // SECURITY, MATCH2
constexpr uint16_t kSupportedVersion = 0x0231;

// Opcodes that are no part of an expression: one of them ends the expression before it.
bool EndsExpression(Opcode code) {
  switch (code) {
    case Opcode::Form:
    case Opcode::Subtitle:
    case Opcode::Text:
    case Opcode::Image:
    case Opcode::OneOf:
    case Opcode::Checkbox:
    case Opcode::Numeric:
    case Opcode::Password:
    case Opcode::OneOfOption:
    case Opcode::SuppressIf:
    case Opcode::Locked:
    case Opcode::Action:
    case Opcode::ResetButton:
    case Opcode::FormSet:
    case Opcode::Ref:
    case Opcode::NoSubmitIf:
    case Opcode::InconsistentIf:
    case Opcode::Rule:
    case Opcode::GrayOutIf:
    case Opcode::Date:
    case Opcode::Time:
    case Opcode::String:
    case Opcode::Refresh:
    case Opcode::DisableIf:
    case Opcode::Animation:
    case Opcode::OrderedList:
    case Opcode::VarStore:
    case Opcode::VarStoreNameValue:
    case Opcode::VarStoreEfi:
    case Opcode::VarStoreDevice:
    case Opcode::End:
    case Opcode::Read:
    case Opcode::Write:
    case Opcode::Value:
    case Opcode::Default:
    case Opcode::DefaultStore:
    case Opcode::FormMap:
    case Opcode::Guid:
    case Opcode::ModalTag:
    case Opcode::RefreshId:
    case Opcode::WarningIf: return true;
    default: return false;
  }
}

}  // namespace

size_t ExpressionOpcodeLength(Opcode code) {
  switch (code) {
    case Opcode::EqIdVal:
    case Opcode::EqIdId:
    case Opcode::EqIdValList: return sizeof(ifr::EqIdVal);
    case Opcode::QuestionRef1:
    case Opcode::StringRef1:
    case Opcode::Uint16: return kNoOperands + sizeof(uint16_t);
    case Opcode::Uint8:
    case Opcode::RuleRef:
    case Opcode::ToString:
    case Opcode::Find:
    case Opcode::Span: return kByteOperand;
    case Opcode::Uint32: return kNoOperands + sizeof(uint32_t);
    case Opcode::Uint64: return kNoOperands + sizeof(uint64_t);
    case Opcode::Get:
    case Opcode::Set: return kStorageOpcodeLength;
    case Opcode::Security:
    case Opcode::Match2: return kGuidOpcodeLength;
    case Opcode::And:
    case Opcode::Or:
    case Opcode::Not:
    case Opcode::ToLower:
    case Opcode::ToUpper:
    case Opcode::Map:
    case Opcode::Version:
    case Opcode::Match:
    case Opcode::Equal:
    case Opcode::NotEqual:
    case Opcode::GreaterThan:
    case Opcode::GreaterEqual:
    case Opcode::LessThan:
    case Opcode::LessEqual:
    case Opcode::BitwiseAnd:
    case Opcode::BitwiseOr:
    case Opcode::BitwiseNot:
    case Opcode::ShiftLeft:
    case Opcode::ShiftRight:
    case Opcode::Add:
    case Opcode::Subtract:
    case Opcode::Multiply:
    case Opcode::Divide:
    case Opcode::Modulo:
    case Opcode::QuestionRef2:
    case Opcode::True:
    case Opcode::False:
    case Opcode::ToUint:
    case Opcode::ToBoolean:
    case Opcode::Mid:
    case Opcode::Token:
    case Opcode::StringRef2:
    case Opcode::Conditional:
    case Opcode::QuestionRef3:
    case Opcode::Zero:
    case Opcode::One:
    case Opcode::Ones:
    case Opcode::Undefined:
    case Opcode::Length:
    case Opcode::Dup:
    case Opcode::This:
    case Opcode::Catenate: return kNoOperands;
    default: return 0;
  }
}

std::optional<ExprValue> ConstantOf(IfrOp op) {
  switch (op.Code()) {
    case Opcode::Uint8: return ExprValue::Number(value_type::kUint8, op.Read<uint8_t>(kNoOperands));
    case Opcode::Uint16: return ExprValue::Number(value_type::kUint16, op.Read<uint16_t>(kNoOperands));
    case Opcode::Uint32: return ExprValue::Number(value_type::kUint32, op.Read<uint32_t>(kNoOperands));
    case Opcode::Uint64: return ExprValue::Number(value_type::kUint64, op.Read<uint64_t>(kNoOperands));
    case Opcode::True: return ExprValue::Boolean(true);
    case Opcode::False: return ExprValue::Boolean(false);
    case Opcode::Zero: return ExprValue::Number(value_type::kUint8, 0);
    case Opcode::One: return ExprValue::Number(value_type::kUint8, 1);
    case Opcode::Ones: return ExprValue::U64(~uint64_t{0});
    case Opcode::Version: return ExprValue::Number(value_type::kUint16, kSupportedVersion);
    case Opcode::StringRef1: return ExprValue::String(op.Read<uint16_t>(kNoOperands), StringOrigin::Hii);
    case Opcode::Undefined: return ExprValue::Undefined();
    default: return std::nullopt;
  }
}

// ---- The stack and the strings -------------------------------------------------------------------

Result<void> Machine::Push(const ExprValue& value) {
  if (stack_.size() >= kExprMaxStackDepth) return Fail(status::kOutOfResources);
  return stack_.Append(value);
}

Result<ExprValue> Machine::Pop() {
  if (stack_.empty()) return Fail(status::kAccessDenied);
  const ExprValue value = stack_.back();
  stack_.Truncate(stack_.size() - 1);
  return value;
}

Result<void> Machine::PushAnswer(const ExprAnswer& answer) {
  if (!answer.text) return Push(answer.value);
  return Push(TRY(NewString(*answer.text)));
}

Result<std::u16string> Machine::TextOf(const ExprValue& value) {
  if (!value.IsString()) return Fail(status::kInvalidParameter);
  const efi::StringId id = value.StringId();
  if (value.Origin() == StringOrigin::Evaluation) {
    if (id >= strings_.size()) return Fail(status::kNotFound);
    return strings_[id];
  }
  if (id == 0) return Fail(status::kNotFound);
  auto text = context_.Text(id);
  if (!text) return Fail(status::kNotFound);
  if (text->size() > kExprMaxStringLength) text->resize(kExprMaxStringLength);
  return std::move(*text);
}

Result<ExprValue> Machine::NewString(std::u16string text) {
  if (text.size() > kExprMaxStringLength || stringCharacters_ + text.size() > kExprMaxStringCharacters ||
      strings_.size() > efi::StringId(~0u))
    return Fail(status::kOutOfResources);
  stringCharacters_ += text.size();
  strings_.push_back(std::move(text));
  return ExprValue::String(efi::StringId(strings_.size() - 1), StringOrigin::Evaluation);
}

Result<int> Machine::Compare(const ExprValue& a, const ExprValue& b) {
  if (a.type >= value_type::kOther || b.type >= value_type::kOther) return Fail(status::kInvalidParameter);
  if (!a.IsString() && !b.IsString()) {
    const uint64_t x = a.Bits();
    const uint64_t y = b.Bits();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.IsString() != b.IsString()) return Fail(status::kInvalidParameter);
  if (a.Origin() == b.Origin() && a.StringId() == b.StringId()) return 0;
  auto left = TextOf(a);
  auto right = TextOf(b);
  if (!left || !right) return Fail(status::kInvalidParameter);
  const int order = left->compare(*right);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// ---- The walk ------------------------------------------------------------------------------------

Result<IfrOp> Machine::OpAt(size_t at) const {
  if (at > code_.size() || code_.size() - at < sizeof(ifr::OpHeader)) return Fail(status::kVolumeCorrupted);
  const IfrOp op(code_.data() + at);
  if (op.Length() < sizeof(ifr::OpHeader) || op.Length() > code_.size() - at) return Fail(status::kVolumeCorrupted);
  return op;
}

Result<ExprOutcome> Machine::Run(size_t at) {
  for (size_t steps = 0;; ++steps) {
    if (steps == kExprMaxSteps) return Fail(status::kOutOfResources);
    // Code that ends with the expression ends it, as an END would.
    if (at == code_.size()) {
      if (TRY(LeaveRule(at))) continue;
      return Finish(at, false);
    }
    const IfrOp op = TRY(OpAt(at));
    const size_t shortest = ExpressionOpcodeLength(op.Code());
    if (shortest == 0) {
      if (!EndsExpression(op.Code())) return Fail(status::kUnsupported);
      if (TRY(LeaveRule(at))) continue;
      return Finish(at, op.Is(Opcode::End));
    }
    if (op.Length() < shortest) return Fail(status::kVolumeCorrupted);
    size_t next = at + op.Length();
    TRY(Execute(op, next));
    if (undefinedEnds_) return ExprOutcome{ExprValue::Undefined(), std::nullopt, at, false};
    at = next;
  }
}

Result<void> Machine::Execute(IfrOp op, size_t& next) {
  const bool questionMode = mode_ == ExprMode::Question;
  // Only a question's MAP holds a scope of its own; any other scope inside an expression is
  // something the language does not have.
  if (op.OpensScope() && !(questionMode && op.Is(Opcode::Map))) return Fail(status::kUnsupported);
  if (op.Is(Opcode::Undefined) && questionMode) {
    undefinedEnds_ = true;
    return Ok();
  }
  if (const auto constant = ConstantOf(op)) return Push(*constant);
  switch (op.Code()) {
    case Opcode::EqIdVal:
    case Opcode::EqIdId:
    case Opcode::EqIdValList:
    case Opcode::QuestionRef1:
    case Opcode::QuestionRef2:
    case Opcode::QuestionRef3:
    case Opcode::This: return ApplyQuestionRef(*this, op);
    case Opcode::And:
    case Opcode::Or:
    case Opcode::Not:
    case Opcode::Conditional:
    case Opcode::Dup: return ApplyLogic(*this, op);
    case Opcode::Equal:
    case Opcode::NotEqual:
    case Opcode::GreaterThan:
    case Opcode::GreaterEqual:
    case Opcode::LessThan:
    case Opcode::LessEqual: return ApplyComparison(*this, op);
    case Opcode::BitwiseAnd:
    case Opcode::BitwiseOr:
    case Opcode::BitwiseNot:
    case Opcode::ShiftLeft:
    case Opcode::ShiftRight:
    case Opcode::Add:
    case Opcode::Subtract:
    case Opcode::Multiply:
    case Opcode::Divide:
    case Opcode::Modulo: return ApplyArithmetic(*this, op);
    case Opcode::ToUint:
    case Opcode::ToString:
    case Opcode::ToBoolean: return ApplyConversion(*this, op);
    case Opcode::RuleRef: return EnterRule(op, next);
    case Opcode::Map:
      if (!questionMode) return Fail(status::kUnsupported);
      return Map(op, next);
    case Opcode::Get:
    case Opcode::Set:
      if (!questionMode) return Fail(status::kUnsupported);
      return ApplyStorage(*this, op);
    case Opcode::Security:
    case Opcode::Match2: return Fail(status::kUnsupported);
    default: return ApplyStringOperator(*this, op);
  }
}

// A RULE_REF runs the rule's expression in place; the value it leaves is the RULE_REF's. A rule
// that does not exist is undefined.
Result<void> Machine::EnterRule(IfrOp op, size_t& next) {
  const auto start = context_.RuleStart(op.Read<uint8_t>(kNoOperands));
  if (!start) return Push(ExprValue::Undefined());
  if (frameCount_ == frames_.size()) return Fail(status::kOutOfResources);
  frames_[frameCount_++] = Frame{next, stack_.size()};
  next = *start;
  return Ok();
}

Result<bool> Machine::LeaveRule(size_t& next) {
  if (frameCount_ == 0) return false;
  const Frame frame = frames_[--frameCount_];
  if (stack_.size() != frame.stackDepth + 1) return Fail(status::kInvalidParameter);
  next = frame.returnTo;
  return true;
}

// MAP pops a value and maps it through the pairs of constants in its scope: the second of the
// first pair whose first equals it; undefined when none does.
Result<void> Machine::Map(IfrOp op, size_t& next) {
  const ExprValue value = TRY(Pop());
  ExprValue mapped = ExprValue::Undefined();
  bool found = false;
  size_t at = next;
  if (op.OpensScope()) {
    for (;;) {
      const IfrOp key = TRY(OpAt(at));
      if (key.Is(Opcode::End)) {
        at += key.Length();
        break;
      }
      const IfrOp result = TRY(OpAt(at + key.Length()));
      const auto keyValue = ConstantOf(key);
      const auto resultValue = ConstantOf(result);
      if (!keyValue || !resultValue || key.OpensScope() || result.OpensScope()) return Fail(status::kUnsupported);
      if (!found) {
        const auto order = Compare(value, *keyValue);
        if (order && *order == 0) {
          mapped = *resultValue;
          found = true;
        }
      }
      at += key.Length() + result.Length();
    }
  }
  next = at;
  return Push(mapped);
}

Result<ExprOutcome> Machine::Finish(size_t at, bool onEnd) {
  ExprOutcome outcome;
  outcome.end = at;
  outcome.stoppedOnEnd = onEnd;
  if (stack_.empty()) {
    if (mode_ == ExprMode::Condition) return Fail(status::kAccessDenied);
    return outcome;
  }
  if (stack_.size() > 1) return Fail(status::kInvalidParameter);
  outcome.value = TRY(Pop());
  if (outcome.value.IsString())
    if (auto text = TextOf(outcome.value)) outcome.text = std::move(*text);
  return outcome;
}

}  // namespace expr

Result<ExprOutcome> ExprRun(Bytes code, size_t start, ExprContext& context, ExprMode mode) {
  expr::Machine machine(code, context, mode);
  return machine.Run(start);
}

Result<ExprOutcome> ExprEvaluateBytes(Bytes expression, ExprMode mode) {
  ExprContext nothing;
  return ExprRun(expression, 0, nothing, mode);
}

}  // namespace vorn::engine
