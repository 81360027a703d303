// Reading IFR that has been checked: one opcode at a time, and the opcodes inside a scope. Every
// forms package the engine keeps passed IfrFormsPackageCheck, so each opcode's length is at least
// its header and lies inside the package, and every scope closes inside it; a walk that follows
// scopes therefore ends. Fields are still read against the opcode's own length: a short opcode
// yields 0 for the fields it does not have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/base/bytes.h"
#include "platform/uefi/ifr.h"

namespace vorn::engine {

namespace ifr = efi::ifr;
using ifr::Opcode;

// The deepest nesting of scopes a form set may have; deeper ones are refused when checked.
inline constexpr int kMaxScopeDepth = 50;

class IfrOp {
 public:
  constexpr IfrOp() = default;
  constexpr explicit IfrOp(const uint8_t* at) : at_(at) {}
  static IfrOp FromAddress(uint64_t address) { return IfrOp(reinterpret_cast<const uint8_t*>(uintptr_t(address))); }

  const uint8_t* Address() const { return at_; }
  uint64_t AddressValue() const { return uint64_t(uintptr_t(at_)); }
  explicit operator bool() const { return at_ != nullptr; }
  friend bool operator==(IfrOp a, IfrOp b) { return a.at_ == b.at_; }

  Opcode Code() const { return Opcode(at_[0]); }
  bool Is(Opcode code) const { return at_ != nullptr && Code() == code; }
  uint8_t Length() const { return at_[1] & ifr::kLengthMask; }
  bool OpensScope() const { return (at_[1] & ifr::kScopeBit) != 0; }
  IfrOp Next() const { return IfrOp(at_ + Length()); }
  Bytes Whole() const { return Bytes(at_, Length()); }

  bool Holds(size_t offset, size_t size) const { return at_ != nullptr && offset + size <= Length(); }

  // A field at a byte offset from the opcode's start; 0 when the opcode is shorter.
  template <typename T>
  T Read(size_t offset) const {
    T value{};
    if (Holds(offset, sizeof(T))) std::memcpy(&value, at_ + offset, sizeof(T));
    return value;
  }

  // The whole layout, when the opcode is at least that long.
  template <typename T>
  std::optional<T> As() const {
    if (!Holds(0, sizeof(T))) return std::nullopt;
    T value;
    std::memcpy(&value, at_, sizeof(T));
    return value;
  }

  // The bytes from an offset to the end of the opcode (empty when beyond).
  Bytes Tail(size_t offset) const {
    if (at_ == nullptr || offset >= Length()) return {};
    return Bytes(at_ + offset, Length() - offset);
  }

 private:
  const uint8_t* at_ = nullptr;
};

// The opcodes inside one opcode's scope, in order, nested scopes included. Depth 1 is directly
// inside; an END is at the depth of the scope it closes. Done once the END that closes the
// opened scope is reached (at once for an opcode without a scope).
class ScopeCursor {
 public:
  explicit ScopeCursor(IfrOp open) : at_(open.Next()), done_(!open.OpensScope() || at_.Is(Opcode::End)) {}

  bool Done() const { return done_; }
  IfrOp Current() const { return at_; }
  int Depth() const { return depth_; }
  // The END that closes the opened scope, once Done (for an opcode without a scope: the next one).
  IfrOp Close() const { return at_; }

  void Next() {
    if (at_.OpensScope()) {
      ++depth_;
    } else if (at_.Is(Opcode::End)) {
      --depth_;
    }
    at_ = at_.Next();
    done_ = depth_ == 1 && at_.Is(Opcode::End);
  }

  // Past the current opcode and everything in its scope.
  void SkipScope() {
    if (!at_.OpensScope()) {
      Next();
      return;
    }
    const int outer = depth_;
    do {
      Next();
    } while (!(depth_ == outer + 1 && at_.Is(Opcode::End)));
    Next();
  }

 private:
  IfrOp at_;
  int depth_ = 1;
  bool done_;
};

// Past the opcode and its whole scope: the address of what follows its closing END.
inline IfrOp AfterScope(IfrOp open) {
  if (!open.OpensScope()) return open.Next();
  ScopeCursor cursor(open);
  while (!cursor.Done()) cursor.Next();
  return cursor.Close().Next();
}

// Opcodes that hold a question header.
constexpr bool IsQuestion(Opcode code) {
  switch (code) {
    case Opcode::OneOf:
    case Opcode::Checkbox:
    case Opcode::Numeric:
    case Opcode::Password:
    case Opcode::Action:
    case Opcode::Ref:
    case Opcode::Date:
    case Opcode::Time:
    case Opcode::String:
    case Opcode::OrderedList: return true;
    default: return false;
  }
}

// Questions whose value lives in a variable store.
constexpr bool HasStoredValue(Opcode code) {
  switch (code) {
    case Opcode::OneOf:
    case Opcode::Checkbox:
    case Opcode::Numeric:
    case Opcode::Password:
    case Opcode::Date:
    case Opcode::Time:
    case Opcode::String:
    case Opcode::OrderedList: return true;
    default: return false;
  }
}

// Statements and questions: what makes a control of its own when met inside another's scope.
constexpr bool IsStatementOrQuestion(Opcode code) {
  return IsQuestion(code) || code == Opcode::Subtitle || code == Opcode::Text;
}

// SUPPRESS_IF, GRAY_OUT_IF and DISABLE_IF: the conditions that hide or disable what they enclose.
constexpr bool IsVisibilityCondition(Opcode code) {
  return code == Opcode::SuppressIf || code == Opcode::GrayOutIf || code == Opcode::DisableIf;
}

// Bytes of a value of an IFR value type; 0 for types whose size the opcode's length decides.
constexpr size_t IfrValueSize(uint8_t type) {
  switch (type) {
    case ifr::value_type::kUint8:
    case ifr::value_type::kBoolean: return 1;
    case ifr::value_type::kUint16:
    case ifr::value_type::kString:
    case ifr::value_type::kAction: return 2;
    case ifr::value_type::kUint32: return 4;
    case ifr::value_type::kUint64: return 8;
    case ifr::value_type::kTime: return ifr::kTimeBytes;
    case ifr::value_type::kDate: return ifr::kDateBytes;
    case ifr::value_type::kRef: return sizeof(efi::HiiRef);
    default: return 0;
  }
}

}  // namespace vorn::engine
