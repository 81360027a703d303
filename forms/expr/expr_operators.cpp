// The expression language's operators on questions, booleans, numbers and conversions, and the
// GET and SET of a question's expressions.
#include <optional>
#include <string>

#include "forms/expr/expr_machine.h"

namespace vorn::engine::expr {
namespace {

constexpr size_t kOperandAt = sizeof(ifr::OpHeader);
constexpr uint64_t kLargestQuestionId = 0xFFFF;
constexpr unsigned kShiftMask = 63;
constexpr size_t kQuestionRef3DevicePathLength = offsetof(ifr::QuestionRef3, guid);
constexpr size_t kQuestionRef3GuidLength = sizeof(ifr::QuestionRef3);

// The value of an answer, its text made a string of the evaluation.
Result<ExprValue> ValueOf(Machine& m, const ExprAnswer& answer) {
  if (!answer.text) return answer.value;
  return m.NewString(*answer.text);
}

Result<efi::QuestionId> PopQuestionId(Machine& m) {
  const ExprValue id = TRY(m.Pop());
  if (!id.IsNumber() || id.Bits() > kLargestQuestionId) return Fail(status::kNotFound);
  return efi::QuestionId(id.Bits());
}

Result<void> ApplyEqIdValList(Machine& m, IfrOp op) {
  const uint16_t count = op.Read<uint16_t>(offsetof(ifr::EqIdValList, listLength));
  if (!op.Holds(sizeof(ifr::EqIdValList), size_t{count} * sizeof(uint16_t))) return Fail(status::kVolumeCorrupted);
  const ExprAnswer answer = TRY(m.Context().Question(op.Read<uint16_t>(offsetof(ifr::EqIdValList, questionId))));
  if (!answer.value.IsScalar()) return Fail(status::kInvalidParameter);
  bool listed = false;
  for (uint16_t i = 0; i < count && !listed; ++i)
    listed = answer.value.Bits() == op.Read<uint16_t>(sizeof(ifr::EqIdValList) + i * sizeof(uint16_t));
  return m.Push(ExprValue::Boolean(listed));
}

}  // namespace

Result<void> ApplyQuestionRef(Machine& m, IfrOp op) {
  ExprContext& context = m.Context();
  switch (op.Code()) {
    case Opcode::EqIdVal: {
      const ExprAnswer answer = TRY(context.Question(op.Read<uint16_t>(offsetof(ifr::EqIdVal, questionId))));
      const ExprValue constant = ExprValue::U64(op.Read<uint16_t>(offsetof(ifr::EqIdVal, value)));
      return m.Push(ExprValue::Boolean(TRY(m.Compare(answer.value, constant)) == 0));
    }
    case Opcode::EqIdId: {
      const ExprValue first =
          TRY(ValueOf(m, TRY(context.Question(op.Read<uint16_t>(offsetof(ifr::EqIdId, questionId1))))));
      const ExprValue second =
          TRY(ValueOf(m, TRY(context.Question(op.Read<uint16_t>(offsetof(ifr::EqIdId, questionId2))))));
      return m.Push(ExprValue::Boolean(TRY(m.Compare(first, second)) == 0));
    }
    case Opcode::EqIdValList: return ApplyEqIdValList(m, op);
    case Opcode::QuestionRef1: return m.PushAnswer(TRY(context.Question(op.Read<uint16_t>(kOperandAt))));
    case Opcode::QuestionRef2: return m.PushAnswer(TRY(context.Question(TRY(PopQuestionId(m)))));
    case Opcode::QuestionRef3: {
      const efi::QuestionId id = TRY(PopQuestionId(m));
      const efi::StringId devicePath =
          op.Length() >= kQuestionRef3DevicePathLength ? op.Read<uint16_t>(offsetof(ifr::QuestionRef3, devicePath)) : 0;
      const efi::Guid formSet =
          op.Length() >= kQuestionRef3GuidLength ? op.Read<efi::Guid>(offsetof(ifr::QuestionRef3, guid)) : efi::Guid{};
      if (formSet == efi::Guid{} && devicePath == 0) return m.PushAnswer(TRY(context.Question(id)));
      return m.PushAnswer(TRY(context.QuestionElsewhere(id, devicePath, formSet)));
    }
    case Opcode::This: return m.PushAnswer(TRY(context.This()));
    default: return Fail(status::kUnsupported);
  }
}

Result<void> ApplyLogic(Machine& m, IfrOp op) {
  switch (op.Code()) {
    case Opcode::And:
    case Opcode::Or: {
      const ExprValue right = TRY(m.Pop());
      const ExprValue left = TRY(m.Pop());
      if (!left.IsBoolean() || !right.IsBoolean()) return Fail(status::kInvalidParameter);
      const bool result = op.Is(Opcode::And) ? left.Truth() && right.Truth() : left.Truth() || right.Truth();
      return m.Push(ExprValue::Boolean(result));
    }
    case Opcode::Not: {
      const ExprValue value = TRY(m.Pop());
      if (!value.IsBoolean()) return Fail(status::kInvalidParameter);
      return m.Push(ExprValue::Boolean(!value.Truth()));
    }
    case Opcode::Conditional: {
      // Pushed as condition, value when false, value when true: a true
      // condition yields the operand pushed last.
      const ExprValue whenTrue = TRY(m.Pop());
      const ExprValue whenFalse = TRY(m.Pop());
      const ExprValue condition = TRY(m.Pop());
      if (!condition.IsBoolean()) return Fail(status::kInvalidParameter);
      return m.Push(condition.Truth() ? whenTrue : whenFalse);
    }
    case Opcode::Dup: {
      const ExprValue value = TRY(m.Pop());
      TRY(m.Push(value));
      return m.Push(value);
    }
    default: return Fail(status::kUnsupported);
  }
}

Result<void> ApplyComparison(Machine& m, IfrOp op) {
  const ExprValue right = TRY(m.Pop());
  const ExprValue left = TRY(m.Pop());
  if (!(right.IsNumber() || right.IsBoolean() || right.IsString())) return Fail(status::kInvalidParameter);
  const int order = TRY(m.Compare(left, right));
  switch (op.Code()) {
    case Opcode::Equal: return m.Push(ExprValue::Boolean(order == 0));
    case Opcode::NotEqual: return m.Push(ExprValue::Boolean(order != 0));
    case Opcode::GreaterThan: return m.Push(ExprValue::Boolean(order > 0));
    case Opcode::GreaterEqual: return m.Push(ExprValue::Boolean(order >= 0));
    case Opcode::LessThan: return m.Push(ExprValue::Boolean(order < 0));
    default: return m.Push(ExprValue::Boolean(order <= 0));
  }
}

// Arithmetic is on the whole 64 bits, unsigned; a division by zero is undefined.
Result<void> ApplyArithmetic(Machine& m, IfrOp op) {
  if (op.Is(Opcode::BitwiseNot)) {
    const ExprValue value = TRY(m.Pop());
    if (!value.IsScalar()) return Fail(status::kInvalidParameter);
    return m.Push(ExprValue::U64(~value.Bits()));
  }
  const ExprValue rightValue = TRY(m.Pop());
  const ExprValue leftValue = TRY(m.Pop());
  if (!leftValue.IsScalar() || !rightValue.IsScalar()) return Fail(status::kInvalidParameter);
  const uint64_t left = leftValue.Bits();
  const uint64_t right = rightValue.Bits();
  switch (op.Code()) {
    case Opcode::BitwiseAnd: return m.Push(ExprValue::U64(left & right));
    case Opcode::BitwiseOr: return m.Push(ExprValue::U64(left | right));
    case Opcode::ShiftLeft: return m.Push(ExprValue::U64(left << (right & kShiftMask)));
    case Opcode::ShiftRight: return m.Push(ExprValue::U64(left >> (right & kShiftMask)));
    case Opcode::Add: return m.Push(ExprValue::U64(left + right));
    case Opcode::Subtract: return m.Push(ExprValue::U64(left - right));
    case Opcode::Multiply: return m.Push(ExprValue::U64(left * right));
    case Opcode::Divide: return m.Push(right == 0 ? ExprValue::Undefined() : ExprValue::U64(left / right));
    case Opcode::Modulo: return m.Push(right == 0 ? ExprValue::Undefined() : ExprValue::U64(left % right));
    default: return Fail(status::kUnsupported);
  }
}

// ---- Conversions ----------------------------------------------------------------------------------

namespace {

constexpr uint64_t kDecimalBase = 10;
constexpr uint64_t kHexBase = 16;

namespace to_string_format {
constexpr uint8_t kUnsigned = 0;
constexpr uint8_t kSigned = 1;
constexpr uint8_t kLowerHex = 2;
constexpr uint8_t kUpperHex = 3;
}  // namespace to_string_format

std::optional<unsigned> DigitValue(char16_t c, uint64_t base) {
  unsigned value;
  if (c >= u'0' && c <= u'9') {
    value = unsigned(c - u'0');
  } else if (c >= u'a' && c <= u'f') {
    value = unsigned(c - u'a') + 10;
  } else if (c >= u'A' && c <= u'F') {
    value = unsigned(c - u'A') + 10;
  } else {
    return std::nullopt;
  }
  if (value >= base) return std::nullopt;
  return value;
}

// A decimal number, or a hexadecimal one after "0x"; nothing for any other text or one that does
// not fit 64 bits.
std::optional<uint64_t> ParseUnsigned(std::u16string_view text) {
  uint64_t base = kDecimalBase;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = kHexBase;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : text) {
    const auto digit = DigitValue(c, base);
    if (!digit || value > (~uint64_t{0} - *digit) / base) return std::nullopt;
    value = value * base + *digit;
  }
  return value;
}

std::u16string FormatNumber(uint64_t value, uint8_t format) {
  const bool negative = format == to_string_format::kSigned && int64_t(value) < 0;
  uint64_t magnitude = negative ? ~value + 1 : value;
  const uint64_t base = format >= to_string_format::kLowerHex ? kHexBase : kDecimalBase;
  const char* digits = format == to_string_format::kUpperHex ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string out;
  do {
    out.insert(out.begin(), char16_t(digits[magnitude % base]));
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) out.insert(out.begin(), u'-');
  return out;
}

// "true" and "false" in any case: TO_STRING writes "True" and "False".
std::optional<bool> ParseBoolean(std::u16string_view text) {
  auto equalsIgnoringCase = [](std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      const char16_t c = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + (u'a' - u'A')) : a[i];
      if (c != b[i]) return false;
    }
    return true;
  };
  if (equalsIgnoringCase(text, u"true")) return true;
  if (equalsIgnoringCase(text, u"false")) return false;
  return std::nullopt;
}

}  // namespace

Result<void> ApplyConversion(Machine& m, IfrOp op) {
  const ExprValue value = TRY(m.Pop());
  switch (op.Code()) {
    case Opcode::ToUint: {
      if (value.IsScalar()) return m.Push(ExprValue::U64(value.Bits()));
      if (!value.IsString()) return Fail(status::kUnsupported);
      const auto number = ParseUnsigned(TRY(m.TextOf(value)));
      return m.Push(number ? ExprValue::U64(*number) : ExprValue::Undefined());
    }
    case Opcode::ToString: {
      const uint8_t format = op.Read<uint8_t>(offsetof(ifr::FormatOp, format));
      if (value.IsString()) return m.Push(value);
      if (value.IsBoolean()) return m.Push(TRY(m.NewString(value.Truth() ? u"True" : u"False")));
      if (!value.IsNumber() || format > to_string_format::kUpperHex) return Fail(status::kUnsupported);
      return m.Push(TRY(m.NewString(FormatNumber(value.Bits(), format))));
    }
    case Opcode::ToBoolean: {
      if (value.IsScalar()) return m.Push(ExprValue::Boolean(value.Bits() != 0));
      if (!value.IsString()) return m.Push(value);
      auto text = m.TextOf(value);
      if (!text) return Fail(status::kInvalidParameter);
      const auto truth = ParseBoolean(*text);
      return m.Push(truth ? ExprValue::Boolean(*truth) : ExprValue::Undefined());
    }
    default: return Fail(status::kUnsupported);
  }
}

// ---- GET and SET -------------------------------------------------------------------------------------

namespace {

struct StorageField {
  efi::VarStoreId store;
  uint16_t info;
  uint8_t type;
  size_t size;
};

constexpr size_t kStoreAt = sizeof(ifr::OpHeader);
constexpr size_t kInfoAt = kStoreAt + sizeof(uint16_t);
constexpr size_t kTypeAt = kInfoAt + sizeof(uint16_t);

StorageField StorageOf(IfrOp op) {
  const uint8_t type = op.Read<uint8_t>(kTypeAt);
  return {op.Read<uint16_t>(kStoreAt), op.Read<uint16_t>(kInfoAt), type, IfrValueSize(type)};
}

}  // namespace

// A GET that cannot read, and a SET that cannot write, give an undefined value.
Result<void> ApplyStorage(Machine& m, IfrOp op) {
  const StorageField field = StorageOf(op);
  if (op.Is(Opcode::Get)) {
    if (field.size == 0) return m.Push(ExprValue::Undefined());
    auto value = m.Context().VarGet(field.store, field.info, field.type, field.size);
    return m.Push(value ? *value : ExprValue::Undefined());
  }
  const ExprValue value = TRY(m.Pop());
  if (value.IsUndefined() || field.size == 0) return m.Push(ExprValue::Undefined());
  const Bytes bytes(value.bytes.data(), field.size);
  if (!m.Context().VarSet(field.store, field.info, bytes)) return m.Push(ExprValue::Undefined());
  return m.Push(value);
}

}  // namespace vorn::engine::expr
