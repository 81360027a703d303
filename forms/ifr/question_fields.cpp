#include "forms/ifr/question_fields.h"

#include <cstddef>
#include <cstring>
#include <optional>

#include "forms/records/form_tables.h"

namespace vorn::engine {
namespace {

using efi::ifr::Opcode;

constexpr uint16_t kCheckboxWidth = 1;
constexpr uint16_t kDateWidth = 4;
constexpr uint16_t kTimeWidth = 3;
constexpr uint16_t kCharacterWidth = sizeof(char16_t);

bool IsQuestionOpcode(Opcode code) {
  switch (code) {
    case Opcode::OneOf:
    case Opcode::Checkbox:
    case Opcode::Numeric:
    case Opcode::Password:
    case Opcode::Action:
    case Opcode::ResetButton:
    case Opcode::Ref:
    case Opcode::Date:
    case Opcode::Time:
    case Opcode::String:
    case Opcode::OrderedList: return true;
    default: return false;
  }
}

// A field of the opcode, or 0 when the opcode is too short to hold it.
template <typename T>
T Field(const efi::ifr::OpHeader* opcode, size_t at) {
  if (opcode->Length() < at + sizeof(T)) return 0;
  T value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(opcode) + at, sizeof value);
  return value;
}

std::optional<efi::ifr::QuestionHeader> Question(const efi::ifr::OpHeader* opcode) {
  if (opcode == nullptr || !IsQuestionOpcode(opcode->opcode)) return std::nullopt;
  if (opcode->Length() < sizeof(efi::ifr::OpHeader) + sizeof(efi::ifr::QuestionHeader)) return std::nullopt;
  efi::ifr::QuestionHeader header;
  std::memcpy(&header, reinterpret_cast<const uint8_t*>(opcode) + sizeof(efi::ifr::OpHeader), sizeof header);
  return header;
}

// The current page's store with that varstore id is a name/value store.
bool IsNameValueStoreOfCurrentPage(efi::VarStoreId varStoreId) {
  const PageRecord* page = Forms().Page(EngineCurrentPageIndex());
  if (page == nullptr) return false;
  for (uint32_t i = 0; i < Forms().VariableCount(); ++i) {
    const VariableRecord* record = Forms().Variable(i);
    if ((record->flags & variable_flag::kNameValue) != 0 && record->hiiHandle == page->hiiHandle &&
        record->varStoreId == varStoreId)
      return true;
  }
  return false;
}

}  // namespace

uint32_t& EngineCurrentPageIndex() {
  static uint32_t index = 0;
  return index;
}

uint16_t IfrGetStorageWidth(const efi::ifr::OpHeader* opcode) {
  if (!Question(opcode)) return 0;
  switch (opcode->opcode) {
    case Opcode::OneOf:
    case Opcode::Numeric: {
      if (opcode->Length() <= efi::ifr::kNumericFlagsOffset) return 0;
      const auto flags = Field<uint8_t>(opcode, efi::ifr::kNumericFlagsOffset);
      return uint16_t(1u << (flags & efi::ifr::numeric_flag::kSizeMask));
    }
    case Opcode::Checkbox: return kCheckboxWidth;
    case Opcode::Password:
      return uint16_t(Field<uint16_t>(opcode, offsetof(efi::ifr::Password, maxSize)) * kCharacterWidth);
    case Opcode::String: return uint16_t(Field<uint8_t>(opcode, offsetof(efi::ifr::String, maxSize)) * kCharacterWidth);
    case Opcode::Date: return kDateWidth;
    case Opcode::Time: return kTimeWidth;
    default: return 0;
  }
}

uint16_t IfrGetVarOffset(const efi::ifr::OpHeader* opcode) {
  const auto question = Question(opcode);
  if (!question) return 0;
  if (IsNameValueStoreOfCurrentPage(question->varStoreId)) return 0;
  return question->varStoreInfo;
}

}  // namespace vorn::engine
