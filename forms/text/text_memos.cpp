#include "forms/text/text_memos.h"

#include <array>

#include "core/hii/hii_strings.h"
#include "forms/ifr/ifr_op.h"
#include "forms/text/static_controls.h"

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

// The root page's lines point at these; they live as long as the driver.
constexpr size_t kRootLineCapacity = 8;
std::array<EngineTextLine, kRootLineCapacity>& RootLines() {
  static std::array<EngineTextLine, kRootLineCapacity> lines{};
  return lines;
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

Result<UiPtr<UiControl>> FrameMemoCreate(const FrameLayout&) { return Fail(status::kUnsupported); }

ControlRecord RootLineRecord(efi::StringId prompt, efi::StringId help) {
  EngineTextLine* slot = nullptr;
  for (EngineTextLine& line : RootLines())
    if (line.prompt == prompt || line.prompt == 0) {
      slot = &line;
      break;
    }
  if (slot == nullptr) slot = &RootLines().back();
  *slot = EngineTextLine{0, prompt, help, 0};
  ControlRecord record{};
  record.hiiHandle = EnginePackage();
  record.flags = control_flag::kValid;
  record.type = uint16_t(EngineControlType::Label);
  record.helpToken = help;
  record.opcode = uint64_t(uintptr_t(slot));
  return record;
}

}  // namespace vorn::engine::ui
