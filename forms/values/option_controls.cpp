#include "forms/values/option_controls.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/boot/option_lists.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "forms/expr/ifr_code.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"

namespace vorn::engine {
namespace {

constexpr size_t kPromptAt = sizeof(ifr::OpHeader) + offsetof(ifr::QuestionHeader, prompt);
constexpr size_t kHelpAt = sizeof(ifr::OpHeader) + offsetof(ifr::QuestionHeader, help);
constexpr size_t kVariableOffsetAt = sizeof(ifr::OpHeader) + offsetof(ifr::QuestionHeader, varStoreInfo);

// The question's first ONE_OF_OPTION, which every built option copies (so they keep its value
// type); nothing when the question has none or it is too long for the room of a copied option.
std::optional<std::vector<uint8_t>> TemplateOption(const ControlRecord& control) {
  const IfrOp question = ControlOpcode(control);
  if (!question) return std::nullopt;
  const auto code = IfrCodeOf(control.hiiHandle, question.Address());
  if (!code) return std::nullopt;
  std::optional<std::vector<uint8_t>> found;
  IfrCodeForEachInScope(*code, [&](IfrOp op, int depth) {
    if (depth != 1 || !op.Is(Opcode::OneOfOption)) return true;
    if (op.Length() <= kCopiedOptionSize) found.emplace(op.Whole().begin(), op.Whole().end());
    return false;
  });
  return found;
}

// The copy of the question's opcodes with the options behind the question; the new question opcode.
Result<uint8_t*> OptionsInstall(ControlRecord& control, std::span<const RunTimeOption> options) {
  const auto pattern = TemplateOption(control);
  if (!pattern) return Fail(status::kNotFound);
  const std::vector<uint8_t> built = TRY(OneOfOptionsBuild(Bytes(*pattern), options));
  uint8_t* question = TRY(ControlCopyOpcodesForOptions(uint32_t(options.size()), control));
  const IfrOp copied(question);
  std::memcpy(question + copied.Length(), built.data(), built.size());
  return question;
}

void HelpFromQuestion(ControlRecord& control, const uint8_t* question) {
  control.helpToken = IfrOp(question).Read<efi::StringId>(kHelpAt);
}

void StoreU16At(uint8_t* opcode, size_t at, uint16_t value) { std::memcpy(opcode + at, &value, sizeof value); }

bool IsQuestion(Opcode code) {
  switch (code) {
    case Opcode::OneOf:
    case Opcode::Checkbox:
    case Opcode::Numeric:
    case Opcode::Password:
    case Opcode::Ref:
    case Opcode::String:
    case Opcode::Date:
    case Opcode::Time:
    case Opcode::OrderedList: return true;
    default: return false;
  }
}

// The question's texts are copied into the engine's package, which the control then reads from.
void TextsToEnginePackage(ControlRecord& control, uint8_t* question) {
  const IfrOp op(question);
  const auto languages = HiiPackageLanguageList(EnginePackage());
  auto copy = [&](efi::StringId id) {
    const auto text = HiiStringGet(control.hiiHandle, id);
    return text ? HiiAddStringAllLanguages(EnginePackage(), *text, languages) : kNoStringToken;
  };
  const efi::StringId prompt = copy(op.Read<efi::StringId>(kPromptAt));
  const efi::StringId help = copy(control.helpToken);
  if (IsQuestion(op.Code()) && prompt != kNoStringToken) StoreU16At(question, kPromptAt, prompt);
  if (help != kNoStringToken) control.helpToken = help;
  control.hiiHandle = EnginePackage();
}

}  // namespace

Result<void> LanguageOptionsBuild(ControlRecord& control) {
  const std::vector<RunTimeOption> options = LanguageOptions();
  uint8_t* question = TRY(OptionsInstall(control, options));
  TextsToEnginePackage(control, question);
  return Ok();
}

Result<void> BootOrderOptionsBuild(ControlRecord& control, uint16_t slot) {
  const std::vector<RunTimeOption> options = BootOrderOptions(control.hiiHandle, slot);
  HelpFromQuestion(control, TRY(OptionsInstall(control, options)));
  return Ok();
}

Result<void> DriverOrderOptionsBuild(ControlRecord& control, uint16_t slot) {
  const std::vector<RunTimeOption> options = DriverOrderOptions(control.hiiHandle, slot);
  HelpFromQuestion(control, TRY(OptionsInstall(control, options)));
  return Ok();
}

Result<void> LegacyDeviceOptionsBuild(ControlRecord& control, uint16_t slot) {
  const auto list = LegacyDeviceOptions(control.hiiHandle, slot);
  if (!list) return Fail(status::kNotFound);
  uint8_t* question = TRY(OptionsInstall(control, list->options));
  if (IfrOp(question).Is(Opcode::OneOf)) {
    // Slots count from the start of "LegacyDevOrder", not of the group.
    const auto offset = IfrOp(question).Read<uint16_t>(kVariableOffsetAt);
    StoreU16At(question, kVariableOffsetAt, uint16_t(offset + list->variableOffsetShift));
  }
  HelpFromQuestion(control, question);
  return Ok();
}

}  // namespace vorn::engine
