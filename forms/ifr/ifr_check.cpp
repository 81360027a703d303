#include "forms/ifr/ifr_check.h"

#include <cstring>

#include "forms/ifr/ifr_op.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {
namespace {

constexpr Status kMalformed = status::kVolumeCorrupted;
constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);
constexpr size_t kClassGuidSize = sizeof(efi::Guid);
// The largest PASSWORD whose stored width (two bytes a character) still fits the engine's sizes.
constexpr uint16_t kMaxPasswordCharacters = 0x7FFF;

Result<void> Require(bool condition) { return condition ? Ok() : Fail(kMalformed); }

// The length below which the engine would read past an opcode's end.
size_t MinimumLength(Opcode code) {
  switch (code) {
    case Opcode::Form: return sizeof(ifr::Form);
    case Opcode::Subtitle: return sizeof(ifr::Subtitle);
    case Opcode::Text: return sizeof(ifr::Text);
    case Opcode::Image:
    case Opcode::Animation:
    case Opcode::VarStoreDevice:
    case Opcode::QuestionRef1:
    case Opcode::StringRef1:
    case Opcode::NoSubmitIf:
    case Opcode::InconsistentIf:
    case Opcode::Uint16: return 4;
    case Opcode::OneOf:
    case Opcode::Numeric: return ifr::kNumericMinimumLength;
    case Opcode::Checkbox: return sizeof(ifr::Checkbox);
    case Opcode::Password: return sizeof(ifr::Password);
    case Opcode::OneOfOption: return sizeof(ifr::OneOfOption);
    case Opcode::Action: return ifr::kActionShortLength;
    case Opcode::ResetButton: return sizeof(ifr::ResetButton);
    case Opcode::FormSet: return sizeof(ifr::FormSet);
    case Opcode::Ref: return sizeof(ifr::Ref5);
    case Opcode::EqIdVal:
    case Opcode::EqIdId:
    case Opcode::EqIdValList:
    case Opcode::Uint32:
    case Opcode::DefaultStore: return 6;
    case Opcode::Rule:
    case Opcode::RuleRef:
    case Opcode::Uint8:
    case Opcode::Refresh:
    case Opcode::ToString:
    case Opcode::Find:
    case Opcode::Span: return 3;
    case Opcode::Date:
    case Opcode::Time: return sizeof(ifr::Date);
    case Opcode::String: return sizeof(ifr::String);
    case Opcode::OrderedList: return sizeof(ifr::OrderedList);
    case Opcode::VarStore: return sizeof(ifr::VarStore) + 1;
    case Opcode::VarStoreNameValue: return sizeof(ifr::VarStoreNameValue);
    case Opcode::VarStoreEfi: return sizeof(ifr::VarStoreEfi) + 1;
    case Opcode::Uint64: return 10;
    case Opcode::Get:
    case Opcode::Set: return 7;
    case Opcode::Default: return sizeof(ifr::Default);
    case Opcode::FormMap: return sizeof(ifr::FormMap) + sizeof(ifr::FormMapMethod);
    case Opcode::Guid:
    case Opcode::Security:
    case Opcode::Match2:
    case Opcode::RefreshId: return sizeof(ifr::GuidOp);
    case Opcode::WarningIf: return sizeof(ifr::WarningIf);
    default: return sizeof(ifr::OpHeader);
  }
}

bool NameTerminated(IfrOp op, size_t nameOffset) {
  const Bytes name = op.Tail(nameOffset);
  return std::memchr(name.data(), 0, name.size()) != nullptr;
}

// Fields whose values decide how much of the opcode is read.
Result<void> CheckContents(IfrOp op) {
  switch (op.Code()) {
    case Opcode::OneOf:
    case Opcode::Numeric: {
      const uint8_t flags = op.Read<uint8_t>(ifr::kNumericFlagsOffset);
      // Bits 2-3 belong to the width field: a width above 8 bytes does not exist.
      const uint8_t width = flags & 0x0F;
      TRY(Require(width <= ifr::numeric_flag::kSize8));
      return Require(op.Length() >= ifr::kNumericDataOffset + 3 * (size_t{1} << width));
    }
    case Opcode::OneOfOption: {
      const size_t size = IfrValueSize(op.Read<uint8_t>(offsetof(ifr::OneOfOption, type)));
      return Require(op.Length() >= sizeof(ifr::OneOfOption) + size);
    }
    case Opcode::Default: {
      if (op.OpensScope()) return Ok();  // the value is an expression inside
      const size_t size = IfrValueSize(op.Read<uint8_t>(offsetof(ifr::Default, type)));
      return Require(op.Length() >= sizeof(ifr::Default) + size);
    }
    case Opcode::FormSet: {
      const size_t classes = op.Read<uint8_t>(offsetof(ifr::FormSet, flags)) & ifr::kClassGuidCountMask;
      return Require(op.Length() >= sizeof(ifr::FormSet) + classes * kClassGuidSize);
    }
    case Opcode::EqIdValList: {
      const size_t count = op.Read<uint16_t>(offsetof(ifr::EqIdValList, listLength));
      return Require(op.Length() >= sizeof(ifr::EqIdValList) + count * sizeof(uint16_t));
    }
    case Opcode::Password:
      return Require(op.Read<uint16_t>(offsetof(ifr::Password, maxSize)) <= kMaxPasswordCharacters);
    case Opcode::VarStore: return Require(NameTerminated(op, sizeof(ifr::VarStore)));
    case Opcode::VarStoreEfi: return Require(NameTerminated(op, sizeof(ifr::VarStoreEfi)));
    default: return Ok();
  }
}

}  // namespace

namespace {

// One FORM_SET with everything in its scope, from `at`; where the next opcode after it starts.
Result<const uint8_t*> FormSetCheck(const uint8_t* at, const uint8_t* end) {
  TRY(Require(end - at >= ptrdiff_t(sizeof(ifr::OpHeader)) && Opcode(*at) == Opcode::FormSet));
  int depth = 0;
  do {
    TRY(Require(end - at >= ptrdiff_t(sizeof(ifr::OpHeader))));
    const IfrOp op(at);
    TRY(Require(op.Length() >= MinimumLength(op.Code()) && op.Length() <= end - at));
    TRY(CheckContents(op));
    if (op.OpensScope()) {
      TRY(Require(++depth <= kMaxScopeDepth));
    } else if (op.Is(Opcode::End)) {
      TRY(Require(--depth >= 0));
    }
    at = op.Next().Address();
  } while (depth > 0);
  return at;
}

}  // namespace

Result<size_t> IfrFormsPackageCheck(Bytes package) {
  ByteReader in(package);
  const efi::HiiPackageHeader header{TRY(in.U32())};
  TRY(Require(header.Type() == efi::package_type::kForms));
  TRY(Require(header.Length() > kPackageHeaderSize && header.Length() <= package.size()));
  const uint8_t* const begin = package.data();
  const uint8_t* const end = begin + header.Length();

  // A package may hold several form sets one after another. The first must be sound; the checked
  // length ends after the last sound one, so that bytes behind it are never walked.
  const uint8_t* at = TRY(FormSetCheck(begin + kPackageHeaderSize, end));
  while (at < end) {
    auto next = FormSetCheck(at, end);
    if (!next) break;
    at = *next;
  }
  return size_t(at - begin);
}

}  // namespace vorn::engine
