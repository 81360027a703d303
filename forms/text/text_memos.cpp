#include "forms/text/text_memos.h"

#include <array>

#include "core/hii/hii_strings.h"
#include "forms/ifr/ifr_op.h"
#include "forms/text/static_controls.h"
#include "forms/text/ui_memo.h"
#include "resources/string_tokens.h"

namespace vorn::engine::ui {
namespace {

constexpr size_t kMemoFrameTypes = 6;
constexpr ifr::Subtitle kEmptySubtitle = {{Opcode::Subtitle, sizeof(ifr::Subtitle)}, {0, 0}, 0};

std::array<ifr::Subtitle, kMemoFrameTypes>& Subtitles() {
  static std::array<ifr::Subtitle, kMemoFrameTypes> subtitles = [] {
    std::array<ifr::Subtitle, kMemoFrameTypes> all{};
    all.fill(kEmptySubtitle);
    return all;
  }();
  return subtitles;
}

const ifr::Subtitle kTabBarOpcode = kEmptySubtitle;

}  // namespace

const uint64_t kSyntheticOpcode = uint64_t(uintptr_t(&kTabBarOpcode));

uint8_t* FrameSubtitle(FrameType type) {
  const size_t index = size_t(type) < kMemoFrameTypes ? size_t(type) : 0;
  return reinterpret_cast<uint8_t*>(&Subtitles()[index]);
}

void FrameSubtitleSetPrompt(FrameType type, efi::StringId prompt) {
  reinterpret_cast<ifr::Subtitle*>(FrameSubtitle(type))->statement.prompt = prompt;
}

Result<UiPtr<UiControl>> FrameMemoCreate(const FrameLayout& frame) {
  UiPtr<UiMemo> memo = TRY(UiCreate<UiMemo>());
  ControlRecord record{};
  record.hiiHandle = EnginePackage();
  record.flags = control_flag::kValid;
  record.type = uint16_t(EngineControlType::Subtitle);
  record.opcode = uint64_t(uintptr_t(FrameSubtitle(frame.type)));
  // The status line shows the version line.
  if (frame.type == FrameType::StatusLine) FrameSubtitleSetPrompt(frame.type, strings::kVersionLine);
  memo->SetFrame(frame.type);
  TRY(memo->Initialize(record));
  const uint16_t border = frame.bordered ? 1 : 0;
  const uint16_t scrollColumn = frame.type == FrameType::Help ? 1 : 0;
  TRY(memo->SetPosition(frame.left + border, frame.top + border));
  TRY(memo->SetDimensions(uint16_t(frame.width - scrollColumn - 2 * border), uint16_t(frame.height - 2 * border)));
  TRY(memo->SetAttributes(frame.foreground, frame.background));
  TRY(memo->SetJustify(uint8_t(
      frame.type == FrameType::Help || frame.type == FrameType::Navigation ? TextAlign::Left : TextAlign::Centre)));
  return UiPtr<UiControl>(std::move(memo));
}

ControlRecord EngineLineRecord(const EngineTextLine& line) {
  ControlRecord record{};
  record.hiiHandle = EnginePackage();
  record.flags = control_flag::kValid;
  record.type = uint16_t(EngineControlType::Label);
  record.helpToken = line.help;
  record.opcode = uint64_t(uintptr_t(&line));
  return record;
}

}  // namespace vorn::engine::ui
