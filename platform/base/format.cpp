#include "platform/base/format.h"

#include <algorithm>
#include <array>

namespace vorn {

int64_t FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::Signed: return signed_;
    case Kind::Unsigned:
    case Kind::Status:
    case Kind::Pointer: return int64_t(unsigned_);
    case Kind::Character: return character_;
    default: return 0;
  }
}

uint64_t FormatArg::AsUnsigned() const {
  if (kind_ == Kind::Signed) {
    const uint64_t raw = uint64_t(signed_);
    return bits_ >= 64 ? raw : raw & ((uint64_t{1} << bits_) - 1);
  }
  return uint64_t(AsSigned());
}

std::string_view StatusName(efi::Status status) {
  // Indexed by the code without the error bit.
  static constexpr std::array<std::string_view, 36> kErrors = {
      "Success",
      "Load Error",
      "Invalid Parameter",
      "Unsupported",
      "Bad Buffer Size",
      "Buffer Too Small",
      "Not Ready",
      "Device Error",
      "Write Protected",
      "Out of Resources",
      "Volume Corrupted",
      "Volume Full",
      "No Media",
      "Media Changed",
      "Not Found",
      "Access Denied",
      "No Response",
      "No Mapping",
      "Timeout",
      "Not Started",
      "Already Started",
      "Aborted",
      "ICMP Error",
      "TFTP Error",
      "Protocol Error",
      "Incompatible Version",
      "Security Violation",
      "CRC Error",
      "End of Media",
      "",
      "",
      "End of File",
      "Invalid Language",
      "Compromised Data",
      "IP Address Conflict",
      "HTTP Error",
  };
  static constexpr std::array<std::string_view, 8> kWarnings = {
      "Success",
      "Warning Unknown Glyph",
      "Warning Delete Failure",
      "Warning Write Failure",
      "Warning Buffer Too Small",
      "Warning Stale Data",
      "Warning File System",
      "Warning Reset Required",
  };
  const uintptr_t code = efi::Code(status);
  if (efi::IsError(status)) return code < kErrors.size() && code != 0 ? kErrors[code] : std::string_view();
  return code < kWarnings.size() ? kWarnings[code] : std::string_view();
}

namespace {

struct Spec {
  bool leftJustify = false;
  bool zeroPad = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool thousands = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
};

// A bound on widths read from a format, so that a hostile package string cannot ask for a
// multi-gigabyte pad.
constexpr size_t kMaxFieldWidth = 4096;

class Printer {
 public:
  Printer(FormatOutput& out, FormatArgs args) : out_(out), args_(args) {}

  size_t Count() const { return count_; }

  void Put(char16_t c) {
    out_.Put(c);
    ++count_;
  }

  const FormatArg* NextArg() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

  void Convert(char16_t conversion, const Spec& spec);

 private:
  void Pad(size_t count, char16_t c) {
    for (size_t i = 0; i < count; ++i) Put(c);
  }
  template <typename View>
  void Text(View text, const Spec& spec) {
    size_t length = text.size();
    if (spec.hasPrecision && spec.precision < length) length = spec.precision;
    const size_t pad = spec.width > length ? spec.width - length : 0;
    if (!spec.leftJustify) Pad(pad, u' ');
    for (size_t i = 0; i < length; ++i)
      Put(char16_t(static_cast<std::make_unsigned_t<typename View::value_type>>(text[i])));
    if (spec.leftJustify) Pad(pad, u' ');
  }
  void Argument(const FormatArg& arg, const Spec& spec);
  void Number(uint64_t magnitude, bool negative, unsigned base, bool upper, const Spec& spec);
  void Guid(const efi::Guid& guid, const Spec& spec);

  FormatOutput& out_;
  FormatArgs args_;
  size_t next_ = 0;
  size_t count_ = 0;
};

void Printer::Number(uint64_t magnitude, bool negative, unsigned base, bool upper, const Spec& spec) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::array<char16_t, 32> reversed{};
  size_t n = 0;
  size_t sinceGroup = 0;
  do {
    if (spec.thousands && base == 10 && sinceGroup == 3) {
      reversed[n++] = u',';
      sinceGroup = 0;
    }
    reversed[n++] = char16_t(digits[magnitude % base]);
    magnitude /= base;
    ++sinceGroup;
  } while (magnitude != 0);

  const size_t minDigits = spec.hasPrecision ? std::min(spec.precision, kMaxFieldWidth) : 0;
  const size_t precisionZeros = minDigits > n ? minDigits - n : 0;
  const char16_t sign = negative ? u'-' : spec.plusSign ? u'+' : spec.spaceSign ? u' ' : 0;
  const size_t body = n + precisionZeros + (sign != 0 ? 1 : 0);
  const size_t pad = spec.width > body ? spec.width - body : 0;
  const bool zeroFill = spec.zeroPad && !spec.leftJustify && !spec.hasPrecision;

  if (!spec.leftJustify && !zeroFill) Pad(pad, u' ');
  if (sign != 0) Put(sign);
  if (zeroFill) Pad(pad, u'0');
  Pad(precisionZeros, u'0');
  while (n > 0) Put(reversed[--n]);
  if (spec.leftJustify) Pad(pad, u' ');
}

void Printer::Guid(const efi::Guid& guid, const Spec& spec) {
  // Rendered into a scratch line first so that width and justification apply to the whole GUID.
  std::array<char16_t, 36> line{};
  size_t n = 0;
  auto hex = [&](uint64_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
      line[n++] = char16_t("0123456789ABCDEF"[(value >> shift) & 0xF]);
  };
  hex(guid.data1, 8);
  line[n++] = u'-';
  hex(guid.data2, 4);
  line[n++] = u'-';
  hex(guid.data3, 4);
  line[n++] = u'-';
  hex(guid.data4[0], 2);
  hex(guid.data4[1], 2);
  line[n++] = u'-';
  for (int i = 2; i < 8; ++i) hex(guid.data4[i], 2);
  Text(std::u16string_view(line.data(), n), spec);
}

void Printer::Argument(const FormatArg& arg, const Spec& spec) {
  switch (arg.kind()) {
    case FormatArg::Kind::Signed: {
      const int64_t v = arg.AsSigned();
      Number(v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v), v < 0, 10, false, spec);
      break;
    }
    case FormatArg::Kind::Unsigned: Number(arg.AsUnsigned(), false, 10, false, spec); break;
    case FormatArg::Kind::Wide:
      if (arg.IsNullText())
        Text(std::string_view("(null)"), spec);
      else
        Text(arg.Wide(), spec);
      break;
    case FormatArg::Kind::Ascii:
      if (arg.IsNullText())
        Text(std::string_view("(null)"), spec);
      else
        Text(arg.Ascii(), spec);
      break;
    case FormatArg::Kind::Guid: Guid(arg.Guid(), spec); break;
    case FormatArg::Kind::Status: {
      const std::string_view name = StatusName(arg.Status());
      if (!name.empty()) {
        Text(name, spec);
      } else {
        Text(std::string_view(efi::IsError(arg.Status()) ? "Error 0x" : "Warning 0x"), Spec{});
        Number(efi::Code(arg.Status()), false, 16, true, Spec{});
      }
      break;
    }
    case FormatArg::Kind::Character: {
      const char16_t c = arg.Character();
      Text(std::u16string_view(&c, 1), spec);
      break;
    }
    case FormatArg::Kind::Pointer: {
      Spec pointer = spec;
      pointer.zeroPad = true;
      pointer.width = std::max<size_t>(spec.width, 16);
      Number(arg.AsUnsigned(), false, 16, true, pointer);
      break;
    }
  }
}

void Printer::Convert(char16_t conversion, const Spec& spec) {
  const FormatArg* arg = NextArg();
  if (arg == nullptr) return;
  switch (conversion) {
    case u'd':
    case u'i':
      if (arg->kind() == FormatArg::Kind::Unsigned) {
        Number(arg->AsUnsigned(), false, 10, false, spec);
      } else if (arg->kind() == FormatArg::Kind::Signed || arg->kind() == FormatArg::Kind::Character) {
        const int64_t v = arg->AsSigned();
        Number(v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v), v < 0, 10, false, spec);
      } else {
        Argument(*arg, spec);
      }
      return;
    case u'u':
      if (arg->IsNumber() || arg->kind() == FormatArg::Kind::Character)
        Number(arg->AsUnsigned(), false, 10, false, spec);
      else
        Argument(*arg, spec);
      return;
    case u'x':
    case u'X':
      if (arg->IsNumber() || arg->kind() == FormatArg::Kind::Character || arg->kind() == FormatArg::Kind::Pointer ||
          arg->kind() == FormatArg::Kind::Status) {
        Spec hex = spec;
        hex.thousands = false;
        Number(arg->AsUnsigned(), false, 16, conversion == u'X', hex);
      } else {
        Argument(*arg, spec);
      }
      return;
    case u'c':
      if (arg->IsNumber()) {
        const char16_t c = char16_t(arg->AsUnsigned());
        Text(std::u16string_view(&c, 1), spec);
      } else {
        Argument(*arg, spec);
      }
      return;
    default:  // s, S, a, g, r, p print their argument as what it is
      Argument(*arg, spec);
      return;
  }
}

bool IsConversion(char16_t c) {
  switch (c) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'c':
    case u's':
    case u'S':
    case u'a':
    case u'g':
    case u'r':
    case u'p': return true;
    default: return false;
  }
}

template <typename Char>
size_t Run(FormatOutput& out, std::basic_string_view<Char> format, FormatArgs args) {
  Printer printer(out, args);
  using Unit = std::make_unsigned_t<Char>;
  size_t i = 0;
  auto at = [&](size_t k) -> char16_t { return k < format.size() ? char16_t(Unit(format[k])) : 0; };
  auto readNumber = [&](size_t& value) {
    if (at(i) == u'*') {
      ++i;
      const FormatArg* arg = printer.NextArg();
      value = arg != nullptr && arg->IsNumber() ? size_t(std::max<int64_t>(0, arg->AsSigned())) : 0;
    } else {
      value = 0;
      while (at(i) >= u'0' && at(i) <= u'9') value = value * 10 + (at(i++) - u'0');
    }
    value = std::min(value, kMaxFieldWidth);
  };

  while (i < format.size()) {
    const char16_t c = at(i++);
    if (c != u'%') {
      printer.Put(c);
      continue;
    }
    if (at(i) == u'%') {
      printer.Put(u'%');
      ++i;
      continue;
    }
    const size_t start = i;
    Spec spec;
    for (;; ++i) {
      const char16_t flag = at(i);
      if (flag == u'-')
        spec.leftJustify = true;
      else if (flag == u'0')
        spec.zeroPad = true;
      else if (flag == u'+')
        spec.plusSign = true;
      else if (flag == u' ')
        spec.spaceSign = true;
      else if (flag == u',')
        spec.thousands = true;
      else
        break;
    }
    readNumber(spec.width);
    if (at(i) == u'.') {
      ++i;
      spec.hasPrecision = true;
      readNumber(spec.precision);
    }
    while (at(i) == u'l' || at(i) == u'L') ++i;
    const char16_t conversion = at(i);
    if (!IsConversion(conversion)) {
      // Not a conversion we know: the text stands as written.
      printer.Put(u'%');
      i = start;
      continue;
    }
    ++i;
    printer.Convert(conversion, spec);
  }
  return printer.Count();
}

template <typename Char>
class StringOutput final : public FormatOutput {
 public:
  explicit StringOutput(std::basic_string<Char>& text) : text_(text) {}
  void Put(char16_t c) override { text_.push_back(Char(c)); }

 private:
  std::basic_string<Char>& text_;
};

template <typename Char>
class BufferOutput final : public FormatOutput {
 public:
  explicit BufferOutput(std::span<Char> buffer) : buffer_(buffer) {}
  void Put(char16_t c) override {
    if (written_ + 1 < buffer_.size()) buffer_[written_++] = Char(c);
  }
  size_t Finish() {
    if (!buffer_.empty()) buffer_[written_] = 0;
    return written_;
  }

 private:
  std::span<Char> buffer_;
  size_t written_ = 0;
};

}  // namespace

size_t FormatTo(FormatOutput& out, std::u16string_view format, FormatArgs args) { return Run(out, format, args); }
size_t FormatTo(FormatOutput& out, std::string_view format, FormatArgs args) { return Run(out, format, args); }

namespace detail {

std::u16string WideFormatArgs(std::u16string_view format, FormatArgs args) {
  std::u16string text;
  StringOutput<char16_t> out(text);
  Run(out, format, args);
  return text;
}

std::string AsciiFormatArgs(std::string_view format, FormatArgs args) {
  std::string text;
  StringOutput<char> out(text);
  Run(out, format, args);
  return text;
}

size_t WideFormatIntoArgs(std::span<char16_t> buffer, std::u16string_view format, FormatArgs args) {
  BufferOutput<char16_t> out(buffer);
  Run(out, format, args);
  return out.Finish();
}

size_t AsciiFormatIntoArgs(std::span<char> buffer, std::string_view format, FormatArgs args) {
  BufferOutput<char> out(buffer);
  Run(out, format, args);
  return out.Finish();
}

}  // namespace detail
}  // namespace vorn
