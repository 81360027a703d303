#include "core/hii/config_access.h"

#include <cstring>

#include "core/hii/hii_state.h"
#include "core/util/config_hex.h"
#include "core/util/text.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"
#include "platform/services/memory.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/misc.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kGuidField = u"GUID=";
constexpr std::u16string_view kNameField = u"&NAME=";
constexpr std::u16string_view kPathField = u"&PATH=";
constexpr std::u16string_view kOffsetField = u"&OFFSET=";
constexpr size_t kGuidDigits = sizeof(efi::Guid) * 2;
// The header the form browser's data is put behind before it becomes a request.
constexpr std::u16string_view kPlaceholderHeader = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";
static_assert(kPlaceholderHeader.size() * sizeof(char16_t) == 112);
constexpr uint32_t kNewStoreAttributes =
    efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;
// ConfigToBlock is asked again after it reports a larger block at most this often.
constexpr int kBlockGrowthAttempts = 4;

Result<efi::HiiConfigRoutingProtocol*> LibraryRouting() {
  return detail::LocateOnce(detail::Hii().libraryRouting, efi::kHiiConfigRoutingProtocolGuid);
}

Result<efi::FormBrowser2Protocol*> LibraryBrowser() {
  return detail::LocateOnce(detail::Hii().libraryBrowser, efi::kFormBrowser2ProtocolGuid);
}

size_t HexDigitsAt(std::u16string_view text, size_t at) {
  return at < text.size() ? MeasureHex(text.substr(at)).digits : 0;
}

// "GUID=<32 hex>&NAME=<hex name>&" at the start of a configuration string.
struct ConfigHeader {
  efi::Guid guid{};
  std::u16string name;
  size_t nameEnd = 0;  // the '&' behind the name
};
struct HeaderError {
  size_t progress;
};

std::optional<ConfigHeader> ParseConfigHeader(std::u16string_view text, HeaderError& error) {
  error.progress = 0;
  if (!text.starts_with(kGuidField)) return std::nullopt;
  const size_t guidEnd = kGuidField.size() + kGuidDigits;
  error.progress = guidEnd;
  if (HexDigitsAt(text, kGuidField.size()) < kGuidDigits || text.substr(guidEnd, kNameField.size()) != kNameField)
    return std::nullopt;
  const size_t nameStart = guidEnd + kNameField.size();
  const size_t nameEnd = text.find(u'&', nameStart);
  if (nameEnd == std::u16string_view::npos) return std::nullopt;

  ConfigHeader header;
  const auto guidBytes = HexToBytes(text.substr(kGuidField.size(), kGuidDigits));
  std::memcpy(&header.guid, guidBytes.data(), sizeof header.guid);
  const std::u16string_view nameHex = text.substr(nameStart, nameEnd - nameStart);
  header.name = HexToNameChars(nameHex, nameHex.size() / kHexDigitsPerCharacter + 1);
  header.nameEnd = nameEnd;
  return header;
}

efi::Char16* At(const efi::Char16* text, size_t offset) { return const_cast<efi::Char16*>(text) + offset; }

bool Opened(const efi::OpenProtocolInformationEntry& entry, efi::Handle child) {
  if (child != nullptr)
    return (entry.attributes & efi::open_protocol::kByChildController) != 0 && entry.controllerHandle == child;
  return (entry.attributes & efi::open_protocol::kByDriver) != 0;
}

// The agent's name for the controller, through Component Name 2 and then the first generation.
std::optional<std::u16string> AskAgent(efi::Handle agent, efi::Handle controller, efi::Handle child) {
  efi::Char16* name = nullptr;
  if (auto cn2 = fw::HandleProtocol<efi::ComponentName2Protocol>(agent, efi::kComponentName2ProtocolGuid)) {
    for (const char* language : {"en-US", "en"})
      if (!efi::IsError((*cn2)->GetControllerName(*cn2, controller, child, language, &name)) && name != nullptr)
        return std::u16string(WideView(name));
  }
  // The first generation shares the member table and speaks ISO 639-2 codes.
  if (auto cn = fw::HandleProtocol<efi::ComponentName2Protocol>(agent, efi::kComponentNameProtocolGuid)) {
    if (!efi::IsError((*cn)->GetControllerName(*cn, controller, child, "eng", &name)) && name != nullptr)
      return std::u16string(WideView(name));
  }
  return std::nullopt;
}

efi::Status ExtractWholeVariable(efi::HiiConfigRoutingProtocol& routing, std::u16string_view request,
                                 const fw::VariableData& variable, efi::Char16** results) {
  const std::u16string whole = std::u16string(request) + WideFormat(u"&OFFSET=0&WIDTH=%x", uint64_t(variable.size));
  efi::Char16* progress = nullptr;
  return routing.BlockToConfig(&routing, whole.c_str(), variable.data.get(), variable.size, results, &progress);
}

efi::Status EFIAPI VarStoreCallback(const efi::HiiConfigAccessProtocol*, efi::BrowserAction, efi::QuestionId, uint8_t,
                                    efi::IfrTypeValue*, efi::BrowserActionRequest*) {
  return status::kUnsupported;
}

}  // namespace

Result<efi::Handle> ConfigPathToHandle(std::u16string_view configuration) {
  const size_t field = configuration.find(kPathField);
  if (field == std::u16string_view::npos) return Fail(status::kNotFound);
  const std::u16string_view digits = configuration.substr(field + kPathField.size());
  const auto bytes = HexToBytes(digits.substr(0, MeasureHex(digits).digits));

  // The path comes from another driver's text: it must be whole before the firmware walks it.
  if (bytes.size() < sizeof(efi::DevicePathProtocol) || !fw::DevicePathSize(Bytes(bytes)))
    return Fail(status::kNotFound);
  const uint8_t firstType = reinterpret_cast<const efi::DevicePathProtocol*>(bytes.data())->type;
  const bool knownType = (firstType >= efi::device_path::kHardware && firstType <= efi::device_path::kBbs) ||
                         firstType == efi::device_path::kEnd;
  if (!knownType) return Fail(status::kNotFound);

  auto path = TRY(fw::PoolNew<efi::DevicePathProtocol>(bytes.size()));
  std::memcpy(path.get(), bytes.data(), bytes.size());
  efi::DevicePathProtocol* remaining = path.get();
  efi::Handle handle = nullptr;
  if (efi::IsError(fw::Boot().LocateDevicePath(&efi::kDevicePathProtocolGuid, &remaining, &handle)))
    return Fail(status::kNotFound);
  return handle;
}

efi::Status BrowserDataWriteBack(Bytes block, const efi::Guid& storeGuid, const efi::Char16* storeName) {
  auto browser = LibraryBrowser();
  auto routing = LibraryRouting();
  if (!browser || !routing) return status::kNotFound;

  uintptr_t size = 0;
  efi::Status s = (*browser)->BrowserCallback(*browser, &size, nullptr, true, &storeGuid, storeName);
  if (s != status::kBufferTooSmall) return s;

  const size_t headerBytes = kPlaceholderHeader.size() * sizeof(char16_t);
  auto buffer = fw::PoolNew<efi::Char16>(size + headerBytes + sizeof(char16_t));
  if (!buffer) return buffer.status();
  std::memcpy(buffer->get(), kPlaceholderHeader.data(), headerBytes);
  s = (*browser)->BrowserCallback(*browser, &size, buffer->get() + kPlaceholderHeader.size(), true, &storeGuid,
                                  storeName);
  if (efi::IsError(s)) return s;

  std::u16string request(WideView(buffer->get()));
  StripConfigValues(request);
  efi::Char16* configuration = nullptr;
  efi::Char16* progress = nullptr;
  s = (*routing)->BlockToConfig(*routing, request.c_str(), block.data(), block.size(), &configuration, &progress);
  if (!efi::IsError(s)) {
    uintptr_t configurationSize = (WideView(configuration).size() + 1) * sizeof(char16_t);
    s = (*browser)->BrowserCallback(*browser, &configurationSize, configuration, false, &storeGuid, storeName);
    fw::PoolFree(configuration);
  }
  return s;
}

Result<ControllerName> ControllerNameGet(efi::Handle controller, efi::Handle child) {
  efi::Guid** protocols = nullptr;
  uintptr_t protocolCount = 0;
  TRY_STATUS(fw::Boot().ProtocolsPerHandle(controller, &protocols, &protocolCount));
  fw::PoolPtr<efi::Guid*> protocolList(protocols);

  ControllerName result;
  for (uintptr_t p = 0; p < protocolCount && !result.name; ++p) {
    // Disk I/O is opened by every file-system driver; their names say nothing of the controller.
    if (*protocols[p] == efi::kDiskIoProtocolGuid) continue;
    efi::OpenProtocolInformationEntry* entries = nullptr;
    uintptr_t entryCount = 0;
    if (efi::IsError(fw::Boot().OpenProtocolInformation(controller, protocols[p], &entries, &entryCount))) continue;
    fw::PoolPtr<efi::OpenProtocolInformationEntry> entryList(entries);
    for (uintptr_t e = 0; e < entryCount && !result.name; ++e) {
      if (!Opened(entries[e], child)) continue;
      if (child != nullptr) result.childFound = true;
      result.name = AskAgent(entries[e].agentHandle, controller, child);
    }
  }
  return result;
}

efi::Status EFIAPI VarStoreExtractConfig(const efi::HiiConfigAccessProtocol*, const efi::Char16* request,
                                         efi::Char16** progress, efi::Char16** results) {
  efi::Char16* scratch = nullptr;
  if (progress == nullptr) progress = &scratch;
  if (request == nullptr) {
    *progress = nullptr;
    return status::kInvalidParameter;
  }
  auto routing = LibraryRouting();
  if (!routing) return routing.status();

  const std::u16string_view text = WideView(request);
  HeaderError error{};
  const auto header = ParseConfigHeader(text, error);
  if (!header) {
    *progress = At(request, error.progress);
    return status::kInvalidParameter;
  }
  auto variable = fw::VariableReadAlloc(header->name.c_str(), header->guid);
  if (!variable) {
    *progress = At(request, 0);
    return variable.status();
  }

  const size_t next = text.find(u'&', header->nameEnd + 1);
  if (next == std::u16string_view::npos) {
    const efi::Status s = ExtractWholeVariable(**routing, text, *variable, results);
    *progress = At(request, text.size());
    return s;
  }
  if (text.substr(next).starts_with(kOffsetField))
    return (*routing)->BlockToConfig(*routing, request, variable->data.get(), variable->size, results, progress);
  *progress = At(request, next);
  return status::kInvalidParameter;
}

efi::Status EFIAPI VarStoreRouteConfig(const efi::HiiConfigAccessProtocol*, const efi::Char16* configuration,
                                       efi::Char16** progress) {
  efi::Char16* scratch = nullptr;
  if (progress == nullptr) progress = &scratch;
  if (configuration == nullptr) {
    *progress = nullptr;
    return status::kInvalidParameter;
  }
  auto routing = LibraryRouting();
  if (!routing) return routing.status();

  const std::u16string_view text = WideView(configuration);
  *progress = At(configuration, 0);
  if (!text.starts_with(kGuidField)) return status::kInvalidParameter;
  if (!ConfigPathToHandle(text)) return status::kNotFound;
  HeaderError error{};
  const auto header = ParseConfigHeader(text, error);
  if (!header) {
    *progress = At(configuration, error.progress);
    return status::kInvalidParameter;
  }

  fw::PoolPtr<uint8_t> block;
  size_t blockSize = 0;
  uint32_t attributes = kNewStoreAttributes;
  if (auto existing = fw::VariableReadAlloc(header->name.c_str(), header->guid)) {
    attributes = existing->attributes;
    blockSize = existing->size;
    block = std::move(existing->data);
  }

  for (int attempt = 0;; ++attempt) {
    uintptr_t size = blockSize;
    const efi::Status s = (*routing)->ConfigToBlock(*routing, configuration, block.get(), &size, progress);
    const bool blockTooSmall = s == status::kDeviceError || s == status::kBufferTooSmall ||
                               (s == status::kInvalidParameter && block == nullptr);
    if (!blockTooSmall) {
      if (efi::IsError(s)) return s;
      break;
    }
    // Asked again only while the router names a larger block than the one it had.
    if (attempt == kBlockGrowthAttempts || size <= blockSize) return s;
    auto grown = fw::PoolRealloc(block, blockSize, size);
    if (!grown) return grown.status();
    block = std::move(*grown);
    blockSize = size;
  }

  // The write's own status: a store that refused the data must not look saved.
  return fw::Runtime().SetVariable(header->name.c_str(), &header->guid, attributes, blockSize, block.get());
}

efi::HiiConfigAccessProtocol* VarStoreConfigAccess() {
  static efi::HiiConfigAccessProtocol instance = {VarStoreExtractConfig, VarStoreRouteConfig, VarStoreCallback};
  return &instance;
}

}  // namespace vorn::engine
