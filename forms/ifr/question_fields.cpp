#include "forms/ifr/question_fields.h"

#include <cstring>
#include <optional>

#include "core/setup_data/setup_data.h"

namespace vorn::engine {
namespace {

namespace op = efi::ifr::opcode;

constexpr uint16_t kCheckboxWidth = 1;
constexpr uint16_t kDateWidth = 4;
constexpr uint16_t kTimeWidth = 3;
constexpr uint16_t kCharacterWidth = sizeof(char16_t);

bool IsQuestion(uint8_t code) {
  switch (code) {
    case op::kOneOf:
    case op::kCheckbox:
    case op::kNumeric:
    case op::kPassword:
    case op::kAction:
    case op::kResetButton:
    case op::kRef:
    case op::kDate:
    case op::kTime:
    case op::kString:
    case op::kOrderedList: return true;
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
  if (opcode == nullptr || !IsQuestion(opcode->opCode)) return std::nullopt;
  if (opcode->Length() < efi::ifr::kQuestionHeaderAt + sizeof(efi::ifr::QuestionHeader)) return std::nullopt;
  efi::ifr::QuestionHeader header;
  std::memcpy(&header, reinterpret_cast<const uint8_t*>(opcode) + efi::ifr::kQuestionHeaderAt, sizeof header);
  return header;
}

// The current page's store with that varstore id is a name/value store.
bool IsNameValueStoreOfCurrentPage(efi::VarStoreId varStoreId) {
  const SetupData& data = EngineSetupData();
  if (!data.Ready()) return false;
  const auto page = data.PageRecordGet(EngineCurrentPageIndex());
  if (!page) return false;
  const RecordTable& variables = data.Current().variables;
  for (uint32_t i = 0; i < variables.Count(); ++i) {
    const auto* record = variables.At<VariableRecord>(i);
    if ((record->flags & variable_flag::kNameValue) != 0 && record->hiiHandle == (*page)->hiiHandle &&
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
  switch (opcode->opCode) {
    case op::kOneOf:
    case op::kNumeric: {
      if (opcode->Length() <= efi::ifr::kQuestionFlagsAt) return 0;
      const auto flags = Field<uint8_t>(opcode, efi::ifr::kQuestionFlagsAt);
      return uint16_t(1u << (flags & efi::ifr::kNumericSizeMask));
    }
    case op::kCheckbox: return kCheckboxWidth;
    case op::kPassword: return uint16_t(Field<uint16_t>(opcode, efi::ifr::kPasswordMaxSizeAt) * kCharacterWidth);
    case op::kString: return uint16_t(Field<uint8_t>(opcode, efi::ifr::kStringMaxSizeAt) * kCharacterWidth);
    case op::kDate: return kDateWidth;
    case op::kTime: return kTimeWidth;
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
