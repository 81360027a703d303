#include "forms/values/numeric_value.h"

#include "core/util/text.h"
#include "platform/base/format.h"
#include "platform/uefi/ifr.h"

namespace vorn::engine {
namespace {

constexpr uint16_t kWholeWidth = 8;
constexpr unsigned kBitsPerByte = 8;

bool IsSigned(const NumericSpec& spec) { return spec.base == NumericBase::Signed; }
int64_t Signed(const NumericSpec& spec, uint64_t value) { return NumericSignExtend(value, spec.size); }

}  // namespace

NumericBase NumericBaseFromFlags(uint8_t flags) {
  namespace flag = efi::ifr::numeric_flag;
  switch (flags & flag::kDisplayMask) {
    case flag::kDisplayHex: return NumericBase::Hex;
    case flag::kDisplaySignedDecimal: return NumericBase::Signed;
    default: return NumericBase::Unsigned;  // 0x10, and 0x30
  }
}

int64_t NumericSignExtend(uint64_t value, uint16_t size) {
  if (size == 0 || size >= kWholeWidth) return int64_t(value);
  const unsigned shift = (kWholeWidth - size) * kBitsPerByte;
  return int64_t(value << shift) >> shift;
}

uint64_t NumericTruncate(uint64_t value, uint16_t size) {
  if (size == 0 || size >= kWholeWidth) return value;
  return value & ((uint64_t{1} << (size * kBitsPerByte)) - 1);
}

std::u16string NumericFormat(const NumericSpec& spec, uint64_t value) {
  switch (spec.base) {
    case NumericBase::Hex: return WideFormat(u"%lx", NumericTruncate(value, spec.size));
    case NumericBase::Unsigned: return WideFormat(u"%lu", NumericTruncate(value, spec.size));
    case NumericBase::Signed: return WideFormat(u"%ld", Signed(spec, value));
  }
  return {};
}

std::optional<uint64_t> NumericParse(const NumericSpec& spec, std::u16string_view text) {
  if (text.empty() || (IsSigned(spec) && text == u"-")) return std::nullopt;
  return TextToNumber(text, unsigned(spec.base));
}

bool NumericInRange(const NumericSpec& spec, uint64_t value) {
  if (IsSigned(spec)) {
    const int64_t v = Signed(spec, value);
    return v >= Signed(spec, spec.minimum) && v <= Signed(spec, spec.maximum);
  }
  return value >= spec.minimum && value <= spec.maximum;
}

uint64_t NumericClamp(const NumericSpec& spec, uint64_t value) {
  if (IsSigned(spec)) {
    const int64_t v = Signed(spec, value);
    if (v < Signed(spec, spec.minimum)) return spec.minimum;
    if (v > Signed(spec, spec.maximum)) return spec.maximum;
    return value;
  }
  if (value < spec.minimum) return spec.minimum;
  if (value > spec.maximum) return spec.maximum;
  return value;
}

std::optional<uint64_t> NumericStep(const NumericSpec& spec, uint64_t value, bool up) {
  if (spec.step == 0) return std::nullopt;
  if (IsSigned(spec)) {
    const int64_t v = Signed(spec, value);
    const int64_t step = int64_t(spec.step);
    int64_t stepped = 0;
    const bool wrapped = up ? __builtin_add_overflow(v, step, &stepped) : __builtin_sub_overflow(v, step, &stepped);
    if (wrapped || step < 0) return std::nullopt;
    if (up ? stepped > Signed(spec, spec.maximum) : stepped < Signed(spec, spec.minimum)) return std::nullopt;
    return NumericTruncate(uint64_t(stepped), spec.size);
  }
  uint64_t stepped = 0;
  const bool wrapped =
      up ? __builtin_add_overflow(value, spec.step, &stepped) : __builtin_sub_overflow(value, spec.step, &stepped);
  if (wrapped) return std::nullopt;
  if (up ? stepped > spec.maximum : stepped < spec.minimum) return std::nullopt;
  return stepped;
}

bool NumericAcceptsDigit(NumericBase base, char16_t character) {
  if (base == NumericBase::Hex) return HexDigitValue(character) >= 0;
  return character >= u'0' && character <= u'9';
}

}  // namespace vorn::engine
