// The expression language's string operators. Their results are strings of the evaluation.
#include <string>

#include "forms/expr/expr_machine.h"

namespace vorn::engine::expr {
namespace {

constexpr uint64_t kNotFound = ~uint64_t{0};
constexpr efi::StringId kNoString = 0xFFFF;
constexpr uint64_t kLargestStringId = 0xFFFF;

namespace find_format {
constexpr uint8_t kExact = 0;
constexpr uint8_t kIgnoreCase = 1;
}  // namespace find_format

namespace span_flag {
constexpr uint8_t kStopInside = 0;   // stop at the first character inside a range
constexpr uint8_t kStopOutside = 1;  // stop at the first character outside every range
}  // namespace span_flag

Result<std::u16string> PopText(Machine& m) {
  const ExprValue value = TRY(m.Pop());
  if (!value.IsString()) return Fail(status::kUnsupported);
  return m.TextOf(value);
}

Result<uint64_t> PopIndex(Machine& m) {
  const ExprValue value = TRY(m.Pop());
  if (!value.IsNumber()) return Fail(status::kUnsupported);
  return value.Bits();
}

void UpperAscii(std::u16string& text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
}

Result<void> Find(Machine& m, IfrOp op) {
  const uint8_t format = op.Read<uint8_t>(offsetof(ifr::FormatOp, format));
  if (format != find_format::kExact && format != find_format::kIgnoreCase) return Fail(status::kUnsupported);
  const uint64_t start = TRY(PopIndex(m));
  std::u16string pattern = TRY(PopText(m));
  std::u16string text = TRY(PopText(m));
  if (format == find_format::kIgnoreCase) {
    UpperAscii(pattern);
    UpperAscii(text);
  }
  if (text.empty() || start >= text.size()) return m.Push(ExprValue::U64(kNotFound));
  const size_t at = text.find(pattern, size_t(start));
  return m.Push(ExprValue::U64(at == std::u16string::npos ? kNotFound : at));
}

Result<void> Mid(Machine& m) {
  const uint64_t length = TRY(PopIndex(m));
  const uint64_t base = TRY(PopIndex(m));
  const ExprValue value = TRY(m.Pop());
  if (!value.IsString()) return Fail(status::kUnsupported);
  const std::u16string text = TRY(m.TextOf(value));
  if (length == 0 || base >= text.size()) return m.Push(TRY(m.NewString(u"")));
  return m.Push(TRY(m.NewString(text.substr(size_t(base), size_t(length)))));
}

// The Count-th field of the text between delimiters (a whole string each), counting from 0.
Result<void> Token(Machine& m) {
  const uint64_t count = TRY(PopIndex(m));
  const std::u16string delimiter = TRY(PopText(m));
  const std::u16string text = TRY(PopText(m));
  size_t at = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t found = delimiter.empty() ? std::u16string::npos : text.find(delimiter, at);
    if (found == std::u16string::npos) return m.Push(TRY(m.NewString(u"")));
    at = found + delimiter.size();
  }
  const size_t end = delimiter.empty() ? std::u16string::npos : text.find(delimiter, at);
  return m.Push(TRY(m.NewString(text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at))));
}

bool InsideSomePair(char16_t c, std::u16string_view pairs) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (c >= pairs[i] && c <= pairs[i + 1]) return true;
  return false;
}

Result<void> Span(Machine& m, IfrOp op) {
  const uint8_t flags = op.Read<uint8_t>(offsetof(ifr::FormatOp, format));
  const uint64_t start = TRY(PopIndex(m));
  const std::u16string pairs = TRY(PopText(m));
  const std::u16string text = TRY(PopText(m));
  if (text.empty() || start >= text.size()) return Fail(status::kUnsupported);
  size_t at = size_t(start);
  for (; at < text.size(); ++at) {
    const bool inside = InsideSomePair(text[at], pairs);
    if ((flags == span_flag::kStopInside && inside) || (flags == span_flag::kStopOutside && !inside)) break;
  }
  return m.Push(ExprValue::U64(at));
}

Result<void> CaseMap(Machine& m, IfrOp op) {
  std::u16string text = TRY(PopText(m));
  if (op.Is(Opcode::ToLower))
    TRY(m.Context().ToLower(text));
  else
    TRY(m.Context().ToUpper(text));
  return m.Push(TRY(m.NewString(std::move(text))));
}

Result<void> StringById(Machine& m) {
  const ExprValue id = TRY(m.Pop());
  if (!id.IsNumber() || id.Bits() > kLargestStringId) return Fail(status::kNotFound);
  const ExprValue string = ExprValue::String(efi::StringId(id.Bits()), StringOrigin::Hii);
  if (id.Bits() != kNoString && m.TextOf(string)) return m.Push(string);
  return m.Push(TRY(m.NewString(u"")));
}

}  // namespace

Result<void> ApplyStringOperator(Machine& m, IfrOp op) {
  switch (op.Code()) {
    case Opcode::ToLower:
    case Opcode::ToUpper: return CaseMap(m, op);
    case Opcode::Match: {
      const std::u16string text = TRY(PopText(m));
      const std::u16string pattern = TRY(PopText(m));
      return m.Push(ExprValue::Boolean(TRY(m.Context().Match(text, pattern))));
    }
    case Opcode::Catenate: {
      const std::u16string right = TRY(PopText(m));
      const std::u16string left = TRY(PopText(m));
      return m.Push(TRY(m.NewString(left + right)));
    }
    case Opcode::Length: {
      const ExprValue value = TRY(m.Pop());
      auto text = value.IsString() ? m.TextOf(value) : Result<std::u16string>(Fail(status::kInvalidParameter));
      if (!text) return Fail(status::kInvalidParameter);
      return m.Push(ExprValue::U64(text->size()));
    }
    case Opcode::Mid: return Mid(m);
    case Opcode::Find: return Find(m, op);
    case Opcode::Token: return Token(m);
    case Opcode::Span: return Span(m, op);
    case Opcode::StringRef2: return StringById(m);
    default: return Fail(status::kUnsupported);
  }
}

}  // namespace vorn::engine::expr
