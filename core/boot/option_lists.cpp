#include "core/boot/option_lists.h"

#include <cstring>
#include <string>

#include "core/boot/boot_options.h"
#include "core/boot/boot_variables.h"
#include "core/hii/hii_strings.h"
#include "core/hii/language_list.h"
#include "core/hii/languages.h"
#include "core/util/text.h"
#include "platform/services/variables.h"
#include "platform/uefi/ifr.h"
#include "platform/uefi/protocols/misc.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

// ONE_OF_OPTION: header, u16 text, u8 flags, u8 value type, then the value.
constexpr size_t kOptionTextAt = 2;
constexpr size_t kOptionFlagsAt = 4;
constexpr size_t kOptionValueAt = 6;
// The flags the engine writes: the 16-bit value size, and the default mark on the default option.
constexpr uint8_t kOptionFlags = 0x01;
constexpr uint8_t kDefaultOptionFlags = 0x11;
constexpr size_t kEndOpcodeLength = 2;
// A legacy slot's offset inside "LegacyDevOrder" counts the group's type and length fields.
constexpr uint16_t kLegacyGroupEntriesAt = 6;

// The string ids a priority list gave its options' names, one a table position, kept while the
// names stay the same; they belong to the package of the control they were made for.
struct NameCache {
  efi::HiiHandle handle = nullptr;
  std::vector<efi::StringId> ids;
};
NameCache& NamesOf(OptionKind kind) {
  static NameCache boot;
  static NameCache driver;
  return kind == OptionKind::Boot ? boot : driver;
}

efi::StringId AddString(efi::HiiHandle handle, std::u16string_view text) {
  return HiiAddStringAllLanguages(handle, text, HiiPackageLanguageList(handle));
}

// The text under `id` in every language of the package; a new string when there is no id yet.
efi::StringId SetStringAllLanguages(efi::HiiHandle handle, efi::StringId id, std::u16string_view text) {
  if (id == 0 || id == kNoStringToken) return AddString(handle, text);
  for (const std::string& language : HiiPackageLanguageList(handle))
    if (HiiSetOrAddString(handle, id, AsciiToWideDuplicate(language), text) == kNoStringToken)
      return AddString(handle, text);
  return id;
}

std::u16string NameOf(OptionKind kind, const BootOptionRecord& option) {
  return kind == OptionKind::Boot ? BootOptionDisplayName(option) : option.description;
}

// The id of the name of the option at table position `position`: a name that changed keeps its id
// and gets its new text; after an edit of the settings every name gets a new one.
efi::StringId CachedNameId(OptionKind kind, efi::HiiHandle handle, size_t position) {
  NameCache& cache = NamesOf(kind);
  const BootOptionRecord& option = EngineBootOptions().Table(kind)[position];
  const std::u16string name = NameOf(kind, option);
  if (handle != cache.handle) return AddString(handle, name);
  if (cache.ids.size() < EngineBootOptions().Table(kind).size())
    cache.ids.resize(EngineBootOptions().Table(kind).size(), kNoStringToken);
  efi::StringId& slot = cache.ids[position];
  if (SettingChanged() || slot == kNoStringToken) {
    slot = AddString(handle, name);
    return slot;
  }
  if (HiiStringGet(handle, slot) != name) slot = SetStringAllLanguages(handle, slot, name);
  return slot;
}

std::vector<RunTimeOption> PriorityOptions(OptionKind kind, efi::HiiHandle handle, uint16_t slot) {
  NamesOf(kind).handle = handle;
  const auto& table = EngineBootOptions().Table(kind);
  std::vector<RunTimeOption> options;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].IsHidden()) continue;
    options.push_back({CachedNameId(kind, handle, i), table[i].number, i == slot});
  }
  const auto disabled = HiiStringGet(EnginePackage(), strings::kDisabled).value_or(u"Disabled");
  options.push_back({AddString(handle, disabled), EngineBootOptions().Placeholder(kind), false});
  return options;
}

std::vector<std::string> CodesOf(std::string_view list) {
  std::vector<std::string> codes;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(';', start), list.size());
    if (end > start) codes.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return codes;
}

std::vector<std::string> PlatformLanguageCodes() {
  if (auto codes = fw::VariableReadAlloc(u"PlatformLangCodes", efi::kGlobalVariableGuid)) {
    auto list = CodesOf(std::string_view(reinterpret_cast<const char*>(codes->data.get())));
    if (!list.empty()) return list;
  }
  if (auto language = fw::VariableReadAlloc(u"PlatformLang", efi::kGlobalVariableGuid)) {
    auto list = CodesOf(std::string_view(reinterpret_cast<const char*>(language->data.get())));
    if (!list.empty()) return {list.front()};
  }
  return {std::string(kFallbackLanguage)};
}

}  // namespace

Result<std::vector<uint8_t>> OneOfOptionsBuild(Bytes templateOption, std::span<const RunTimeOption> options) {
  ByteReader in(templateOption);
  const uint8_t opcode = TRY(in.U8());
  const uint8_t length = TRY(in.U8()) & 0x7F;
  if (opcode != uint8_t(efi::ifr::Opcode::OneOfOption) || length < kOptionValueAt + sizeof(uint16_t) ||
      length > templateOption.size())
    return Fail(status::kInvalidParameter);
  const Bytes pattern = templateOption.first(length);

  std::vector<uint8_t> out;
  out.reserve(options.size() * length + kEndOpcodeLength);
  for (const RunTimeOption& option : options) {
    const size_t at = out.size();
    out.insert(out.end(), pattern.begin(), pattern.end());
    std::memcpy(out.data() + at + kOptionTextAt, &option.text, sizeof option.text);
    out[at + kOptionFlagsAt] = option.isDefault ? kDefaultOptionFlags : kOptionFlags;
    std::memcpy(out.data() + at + kOptionValueAt, &option.value, sizeof option.value);
  }
  out.push_back(uint8_t(efi::ifr::Opcode::End));
  out.push_back(kEndOpcodeLength);
  return out;
}

void LanguageListBuild() {
  auto& list = EngineLanguageList();
  list.clear();
  const auto packageLanguages = HiiPackageLanguageList(EnginePackage());
  for (const std::string& code : PlatformLanguageCodes()) {
    LanguageRecord record;
    record.code = code;
    record.wideCode = AsciiToWideDuplicate(code);
    record.name = HiiStringGet(EnginePackage(), strings::kLanguageName, record.wideCode).value_or(record.wideCode);
    record.nameToken = HiiAddStringAllLanguages(EnginePackage(), record.name, packageLanguages);
    list.push_back(std::move(record));
  }
}

std::vector<RunTimeOption> LanguageOptions() { return LanguageOptions(EnginePackage()); }

std::vector<RunTimeOption> LanguageOptions(efi::HiiHandle package) {
  std::vector<RunTimeOption> options;
  auto& list = EngineLanguageList();
  for (size_t i = 0; i < list.size(); ++i) {
    LanguageRecord& language = list[i];
    efi::StringId* token = &language.nameToken;
    if (package != EnginePackage()) {
      if (language.rowPackage != package) language.rowNameToken = 0;
      language.rowPackage = package;
      token = &language.rowNameToken;
    }
    *token = SetStringAllLanguages(package, *token, language.name);
    options.push_back({*token, uint16_t(i), false});
  }
  return options;
}

std::vector<RunTimeOption> BootOrderOptions(efi::HiiHandle handle, uint16_t slot) {
  return PriorityOptions(OptionKind::Boot, handle, slot);
}

std::vector<RunTimeOption> DriverOrderOptions(efi::HiiHandle handle, uint16_t slot) {
  return PriorityOptions(OptionKind::Driver, handle, slot);
}

std::optional<LegacyDeviceOptionList> LegacyDeviceOptions(efi::HiiHandle handle, uint16_t slot) {
  const BootOptionRecord* group = EngineBootOptions().selectedLegacyGroup;
  if (!OptionTableOf(OptionKind::Boot).Contains(group)) return std::nullopt;
  LegacyDeviceOptionList list;
  list.variableOffsetShift = uint16_t(group->legacyGroupOffset + kLegacyGroupEntriesAt);
  const size_t devices = std::min<size_t>(group->legacyDeviceCount, group->legacyDevices.size());
  for (size_t i = 0; i < devices; ++i)
    list.options.push_back(
        {AddString(handle, group->legacyDevices[i].name), group->legacyDevices[i].bbsIndex, i == slot});
  const auto disabled = HiiStringGet(EnginePackage(), strings::kDisabled).value_or(u"Disabled");
  list.options.push_back({AddString(handle, disabled), EngineBootOptions().bootPlaceholder, false});
  return list;
}

void OptionListNamesForget() {
  NamesOf(OptionKind::Boot) = NameCache{};
  NamesOf(OptionKind::Driver) = NameCache{};
}

}  // namespace vorn::engine
