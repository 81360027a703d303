#include "forms/config/config_variable.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/hii/hii_protocols.h"
#include "core/util/config_hex.h"
#include "core/util/text.h"
#include "core/variables/variable_records.h"
#include "forms/config/driver_context.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"

namespace vorn::engine {
namespace {

constexpr std::u16string_view kGuidField = u"GUID=";
constexpr std::u16string_view kNameField = u"&NAME=";
constexpr std::u16string_view kPathField = u"&PATH=";
constexpr std::u16string_view kOffsetField = u"&OFFSET=";
constexpr std::u16string_view kWidthField = u"&WIDTH=";
constexpr std::u16string_view kValueField = u"&VALUE=";

// A network driver's store that is never written back.
constexpr std::u16string_view kUndiStoreName = u"UndiNVData";
constexpr efi::Guid kUndiStoreGuid = {0xA31ABB16, 0xC627, 0x475B, {0x98, 0x8E, 0x7E, 0xE0, 0x77, 0x67, 0x40, 0xF3}};

// Up to this many bytes a name/value is a number; longer, a text.
constexpr size_t kNumericValueBytes = 8;

constexpr size_t kEndNodeSize = sizeof(efi::DevicePathProtocol);

bool IsNameValue(const VariableRecord& record) { return (record.flags & variable_flag::kNameValue) != 0; }

Result<efi::HiiDatabaseProtocol*> Database() {
  if (Hii().database == nullptr) TRY(HiiLocateProtocols());
  return Hii().database;
}

Result<efi::HiiConfigRoutingProtocol*> Routing() {
  if (Hii().configRouting == nullptr) TRY(HiiLocateProtocols());
  return Hii().configRouting;
}

Result<efi::Handle> DriverHandleOf(const VariableRecord& record) {
  efi::HiiDatabaseProtocol* database = TRY(Database());
  efi::Handle driver = nullptr;
  TRY_STATUS(database->GetPackageListHandle(database, record.hiiHandle, &driver));
  return driver;
}

// The results a driver or the router allocated, freed with their owner.
struct Results {
  efi::Char16* text = nullptr;
  ~Results() { fw::FreeAndNull(text); }
};

// The position right behind the first `field` at or after `from`.
std::optional<size_t> After(std::u16string_view text, std::u16string_view field, size_t from) {
  const size_t at = text.find(field, from);
  if (at == std::u16string_view::npos) return std::nullopt;
  return at + field.size();
}

Result<VarCacheEntry> NumberValue(std::u16string_view digits, size_t width) {
  const size_t bytes = std::max(width, MeasureHex(digits).bytes);
  VarCacheEntry parsed = TRY(VarCacheEntry::Zeroed(bytes));
  TRY(HexTextToNumberBytes(digits, parsed.Span()));
  if (parsed.Size() == width) return parsed;
  return VarCacheEntry::CopyOf(parsed.View().first(width));
}

Result<VarCacheEntry> TextValue(std::u16string_view digits, size_t width) {
  const std::u16string text = ConfigHexToString(digits);
  VarCacheEntry value = TRY(VarCacheEntry::Zeroed(width));
  std::memcpy(value.Data(), text.data(), std::min(width, text.size() * sizeof(char16_t)));
  return value;
}

Result<VarCacheEntry> ParseReply(const VariableRecord& record, std::u16string_view results, size_t width) {
  TRY(ConfigResultCheck(results, IsNameValue(record)));
  if (!IsNameValue(record)) {
    const auto value = After(results, kValueField, 0);
    if (!value) return Fail(status::kNotFound);
    return NumberValue(results.substr(*value), width);
  }
  // Appended piece by piece: GCC 12's optimiser warns falsely on a literal + string chain.
  std::u16string key = u"&";
  key += VariableName(record);
  key += u"=";
  const auto path = After(results, kPathField, 0);
  const auto value = path ? After(results, key, *path) : std::nullopt;
  if (!value) return Fail(status::kNotFound);
  const std::u16string_view digits = results.substr(*value);
  return width <= kNumericValueBytes ? NumberValue(digits, width) : TextValue(digits, width);
}

Result<void> AskDriver(const VariableRecord& record, const std::u16string& request, Results& results) {
  ConfigContextScope context(record.hiiHandle, 0);
  DriverCallMark mark;
  efi::Char16* progress = nullptr;
  if (IsNameValue(record)) {
    const efi::Handle driver = TRY(DriverHandleOf(record));
    auto* access = TRY(fw::HandleProtocol<efi::HiiConfigAccessProtocol>(driver, efi::kHiiConfigAccessProtocolGuid));
    TRY_STATUS(access->ExtractConfig(access, request.c_str(), &progress, &results.text));
  } else {
    efi::HiiConfigRoutingProtocol* routing = TRY(Routing());
    TRY_STATUS(routing->ExtractConfig(routing, request.c_str(), &progress, &results.text));
  }
  if (results.text == nullptr) return Fail(status::kNotFound);
  return Ok();
}

}  // namespace

Result<std::u16string> ConfigHeaderGet(const VariableRecord& record) {
  const efi::Handle driver = TRY(DriverHandleOf(record));
  auto* path = TRY(fw::HandleProtocol<efi::DevicePathProtocol>(driver, efi::kDevicePathProtocolGuid));
  const size_t pathSize = TRY(fw::DevicePathSize(path)) + kEndNodeSize;

  std::u16string header(kGuidField);
  header += ConfigBufferToHex(AsBytes(&record.guid, sizeof record.guid));
  header += kNameField;
  header += ConfigNameToHex(VariableName(record));
  header += kPathField;
  header += ConfigBufferToHex(AsBytes(path, pathSize));
  return header;
}

Result<void> ConfigResultCheck(std::u16string_view results, bool nameValue) {
  if (!results.starts_with(kGuidField)) return Fail(status::kNotFound);
  size_t at = kGuidField.size();
  const std::initializer_list<std::u16string_view> nameValueFields = {kNameField, kPathField};
  const std::initializer_list<std::u16string_view> blockFields = {kNameField, kPathField, kOffsetField, kWidthField,
                                                                  kValueField};
  for (std::u16string_view field : nameValue ? nameValueFields : blockFields) {
    const auto next = After(results, field, at);
    if (!next) return Fail(status::kNotFound);
    at = *next;
  }
  return Ok();
}

Result<VarCacheEntry> ConfigVarExtract(const VariableRecord& record, size_t offset, size_t width) {
  if (width == 0) return Fail(status::kNotFound);
  std::u16string request = TRY(ConfigHeaderGet(record));
  if (IsNameValue(record)) {
    request += u"&";
    request += VariableName(record);
  } else {
    request += WideFormat(u"&OFFSET=%x&WIDTH=%x", uint64_t(offset), uint64_t(width));
  }

  Results results;
  TRY(AskDriver(record, request, results));
  return ParseReply(record, WideView(results.text), width);
}

Result<void> ConfigVarRoute(const VariableRecord& record, Bytes data) {
  if (record.guid == kUndiStoreGuid && VariableName(record) == kUndiStoreName) return Ok();
  std::u16string configuration = TRY(ConfigHeaderGet(record));
  if (IsNameValue(record)) {
    configuration += u"&";
    configuration += VariableName(record);
    configuration += u"=";
    configuration += ConfigValueToHex(data);
    configuration += u"&";
  } else {
    configuration += WideFormat(u"&OFFSET=0&WIDTH=%x", uint64_t(data.size()));
    configuration += kValueField;
    configuration += BytesToHexReversed(data);
  }
  efi::HiiConfigRoutingProtocol* routing = TRY(Routing());
  DriverCallMark mark;
  efi::Char16* progress = nullptr;
  return Check(routing->RouteConfig(routing, configuration.c_str(), &progress));
}

}  // namespace vorn::engine
