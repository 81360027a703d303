// The IFR encoding of HII forms packages: opcode numbers and the fixed headers that every opcode
// and every question opcode starts with. Opcodes are read in place inside their package.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/protocols/hii.h"

namespace efi::ifr {

namespace opcode {
inline constexpr uint8_t kForm = 0x01;
inline constexpr uint8_t kSubtitle = 0x02;
inline constexpr uint8_t kText = 0x03;
inline constexpr uint8_t kOneOf = 0x05;
inline constexpr uint8_t kCheckbox = 0x06;
inline constexpr uint8_t kNumeric = 0x07;
inline constexpr uint8_t kPassword = 0x08;
inline constexpr uint8_t kOneOfOption = 0x09;
inline constexpr uint8_t kSuppressIf = 0x0A;
inline constexpr uint8_t kAction = 0x0C;
inline constexpr uint8_t kResetButton = 0x0D;
inline constexpr uint8_t kFormSet = 0x0E;
inline constexpr uint8_t kRef = 0x0F;
inline constexpr uint8_t kDate = 0x1A;
inline constexpr uint8_t kTime = 0x1B;
inline constexpr uint8_t kString = 0x1C;
inline constexpr uint8_t kOrderedList = 0x23;
inline constexpr uint8_t kEnd = 0x29;
}  // namespace opcode

// Every opcode: its number, then a byte whose low 7 bits are the opcode's length and whose bit 7
// opens a scope.
struct OpHeader {
  uint8_t opCode;
  uint8_t lengthAndScope;

  constexpr uint8_t Length() const { return lengthAndScope & 0x7F; }
  constexpr bool OpensScope() const { return (lengthAndScope & 0x80) != 0; }
};
static_assert(sizeof(OpHeader) == 2);

// The header of a question, right behind the opcode header.
struct __attribute__((packed)) QuestionHeader {
  StringId prompt;
  StringId help;
  QuestionId questionId;
  VarStoreId varStoreId;
  uint16_t varStoreInfo;  // the byte offset in a buffer store; a name string id in a name/value store
  uint8_t flags;
};
static_assert(sizeof(QuestionHeader) == 11);

namespace question_flag {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kCallback = 0x04;
inline constexpr uint8_t kResetRequired = 0x10;
}  // namespace question_flag

// Where the fields of question opcodes sit, counted from the opcode's first byte.
inline constexpr size_t kQuestionHeaderAt = sizeof(OpHeader);
inline constexpr size_t kQuestionFlagsAt =
    kQuestionHeaderAt + sizeof(QuestionHeader);                     // ONE_OF, NUMERIC, DATE, TIME ...
inline constexpr size_t kStringMaxSizeAt = kQuestionFlagsAt + 1;    // STRING: MinSize u8, then MaxSize u8
inline constexpr size_t kPasswordMaxSizeAt = kQuestionFlagsAt + 2;  // PASSWORD: MinSize u16, then MaxSize u16
static_assert(kQuestionFlagsAt == 13);

// ONE_OF and NUMERIC: bits 0-1 of their flags give the value's size, 1 << n bytes.
inline constexpr uint8_t kNumericSizeMask = 0x03;

}  // namespace efi::ifr
