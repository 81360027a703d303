#include "forms/values/hii_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/hii/languages.h"
#include "core/hii/text_measure.h"
#include "core/util/text.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {
namespace {

constexpr efi::StringId kNoString = 0xFFFF;
constexpr std::u16string_view kLineBreak = u"\r\n";

std::vector<std::u16string> LanguagesFor(efi::HiiHandle handle) {
  std::vector<std::u16string> languages;
  for (const LanguageRecord& language : EngineLanguageList()) languages.push_back(AsciiToWideDuplicate(language.code));
  if (!languages.empty()) return languages;
  const auto packaged = HiiGetPackageLanguages(handle);
  if (!packaged) return languages;
  std::string_view rest = *packaged;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(';'), rest.size());
    if (end != 0) languages.push_back(AsciiToWideDuplicate(rest.substr(0, end)));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return languages;
}

struct Slot {
  efi::HiiHandle handle;
  efi::StringId id;
  bool inUse;
};

fw::PoolArray<Slot>& Slots() {
  static fw::PoolArray<Slot> slots;
  return slots;
}

constexpr size_t kNoSlot = ~size_t{0};

}  // namespace

uint64_t HiiStringColumns(efi::HiiHandle handle, efi::StringId id) {
  if (id == kNoString) return 0;
  const auto text = HiiStringGet(handle, id);
  return text ? StringDisplayWidth(*text) / kWidthUnitsPerColumn : 0;
}

uint64_t HiiStringMaxLineColumns(efi::HiiHandle handle, efi::StringId id) {
  if (id == kNoString) return 0;
  const auto text = HiiStringGet(handle, id);
  if (!text) return 0;
  uint64_t widest = 0;
  std::u16string_view rest = *text;
  for (;;) {
    const size_t end = rest.find(kLineBreak);
    widest = std::max<uint64_t>(widest, StringDisplayWidth(rest.substr(0, end)) / kWidthUnitsPerColumn);
    if (end == std::u16string_view::npos) return widest;
    rest.remove_prefix(end + kLineBreak.size());
  }
}

efi::StringId HiiSetStringAllLanguages(efi::HiiHandle handle, efi::StringId id, std::u16string_view text) {
  bool taken = false;
  for (const std::u16string& language : LanguagesFor(handle)) {
    const efi::StringId set = HiiSetOrAddString(handle, id, language, text);
    if (set == kNoStringToken) continue;
    id = set;
    taken = true;
  }
  return taken ? id : kNoStringToken;
}

void HiiStringClearAllLanguages(efi::HiiHandle handle, efi::StringId id) {
  if (id != 0 && id != kNoStringToken) static_cast<void>(HiiSetStringAllLanguages(handle, id, u""));
}

ScratchString::ScratchString(efi::HiiHandle handle, std::u16string_view text)
    : handle_(handle), id_(kNoStringToken), slot_(kNoSlot) {
  fw::PoolArray<Slot>& slots = Slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].inUse || slots[i].handle != handle) continue;
    if (HiiSetStringAllLanguages(handle, slots[i].id, text) == slots[i].id) {
      slots[i].inUse = true;
      slot_ = i;
      id_ = slots[i].id;
      return;
    }
  }
  id_ = HiiSetStringAllLanguages(handle, 0, text);
  if (id_ == kNoStringToken || !slots.Append(Slot{handle, id_, true})) return;
  slot_ = slots.size() - 1;
}

ScratchString::~ScratchString() {
  HiiStringClearAllLanguages(handle_, id_);
  if (slot_ != kNoSlot && slot_ < Slots().size()) Slots()[slot_].inUse = false;
}

void ScratchStringsRelease() { Slots().Clear(); }

}  // namespace vorn::engine
