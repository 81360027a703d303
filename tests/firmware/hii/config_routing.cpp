#include "tests/firmware/hii/config_routing.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/uefi/protocols/device_path.h"

namespace vorn::testfw {
namespace {

using config::Text;

constexpr Text kPathKey = u"PATH=";
constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);

bool StartsWith(Text text, Text prefix) { return text.substr(0, prefix.size()) == prefix; }

// A hex field after its keyword: the number and where the text goes on.
struct Field {
  Text digits;
  size_t end;
};
std::optional<Field> HexField(Text text, size_t at, Text keyword) {
  if (!StartsWith(text.substr(at), keyword)) return std::nullopt;
  at += keyword.size();
  const auto n = config::HexRun(text.substr(at));
  if (!n) return std::nullopt;
  return Field{text.substr(at, *n), at + *n};
}

// One "&OFFSET=..&WIDTH=.." element, and the VALUE= that a response adds to it.
struct Element {
  uint64_t offset;
  uint64_t width;
  Text value;
  size_t end;
};
std::optional<Element> ParseElement(Text text, size_t at, bool withValue) {
  const auto offset = HexField(text, at, config::kOffsetField);
  if (!offset) return std::nullopt;
  const auto width = HexField(text, offset->end, config::kWidthField);
  if (!width) return std::nullopt;
  Element element{};
  const auto offsetValue = config::ParseNumber(offset->digits);
  const auto widthValue = config::ParseNumber(width->digits);
  if (!offsetValue || !widthValue || *widthValue == 0 || *offsetValue > UINT64_MAX - *widthValue) return std::nullopt;
  element.offset = *offsetValue;
  element.width = *widthValue;
  element.end = width->end;
  if (withValue) {
    const auto value = HexField(text, width->end, config::kValueField);
    if (!value) return std::nullopt;
    element.value = value->digits;
    element.end = value->end;
  }
  return element;
}

// Where the elements begin: the '&' after PATH's digits. The header itself is only looked at for
// GUID= at the start and a PATH=, as real firmware does here.
struct BodyStart {
  efi::Status status;
  size_t at;  // the first element's '&', or the end
};
BodyStart FindBody(Text text) {
  if (!StartsWith(text, config::kGuidField)) return {status::kInvalidParameter, 0};
  const size_t path = text.find(kPathKey);
  if (path == Text::npos) return {status::kInvalidParameter, text.size()};
  const size_t amp = text.find(u'&', path);
  return {status::kSuccess, amp == Text::npos ? text.size() : amp};
}

ConfigOutcome Failed(efi::Status s, size_t progress) { return {s, {}, progress}; }

}  // namespace

ConfigOutcome BlockToConfigText(Text request, Bytes block) {
  const BodyStart body = FindBody(request);
  if (efi::IsError(body.status)) return Failed(body.status, body.at);
  std::u16string out(request.substr(0, body.at));
  for (size_t at = body.at; at < request.size();) {
    const auto element = ParseElement(request, at, false);
    if (!element) return Failed(status::kInvalidParameter, at);
    if (element->offset > block.size() || element->width > block.size() - element->offset)
      return Failed(status::kDeviceError, at);
    out += request.substr(at, element->end - at);
    out += config::kValueField;
    out += config::NumberHex(block.subspan(element->offset, element->width));
    at = element->end;
  }
  config::LowerValues(out);
  return {status::kSuccess, std::move(out), request.size()};
}

ConfigOutcome ConfigToBlockBytes(Text response, uint8_t* block, uintptr_t* blockSize) {
  const BodyStart body = FindBody(response);
  if (efi::IsError(body.status)) return Failed(body.status, body.at);
  if (body.at == response.size()) return Failed(status::kInvalidParameter, body.at);  // nothing to write
  const uint64_t available = *blockSize;
  uint64_t needed = 0;
  for (size_t at = body.at; at < response.size();) {
    const auto element = ParseElement(response, at, true);
    if (!element) return Failed(status::kInvalidParameter, at);
    const auto value = config::ParseValue(element->value, element->width);
    if (!value) return Failed(status::kInvalidParameter, at);
    const uint64_t end = element->offset + element->width;
    needed = std::max(needed, end);
    if (block != nullptr && end <= available) std::memcpy(block + element->offset, value->data(), value->size());
    at = element->end;
  }
  if (needed > available) {
    *blockSize = needed;
    return Failed(block != nullptr ? status::kDeviceError : status::kInvalidParameter, 0);
  }
  if (block == nullptr) return Failed(status::kInvalidParameter, 0);
  *blockSize = needed - 1;  // the largest index written, as the interface defines it
  return {status::kSuccess, {}, response.size()};
}

efi::Handle ConfigRouting::DriverFor(Bytes path) const {
  auto same = [&](Bytes other) {
    return other.size() == path.size() && std::equal(path.begin(), path.end(), other.begin());
  };
  for (const PackageListPtr& list : database_.Lists()) {
    if (list->driver == nullptr) continue;
    for (const PackagePtr& p : list->packages)
      if (p->type == efi::package_type::kDevicePath && same(Bytes(p->bytes).subspan(kPackageHeaderSize)))
        return list->driver;
  }
  for (efi::Handle handle : boot_.HandlesWith(efi::kDevicePathProtocolGuid))
    if (same(config::DevicePathAt(boot_.Protocol(handle, efi::kDevicePathProtocolGuid)))) return handle;
  return nullptr;
}

// ---- The protocol ---------------------------------------------------------------------------------

struct ConfigRouting::Calls {
  static ConfigRouting& Self(const efi::HiiConfigRoutingProtocol* self) {
    return *reinterpret_cast<const Interface*>(self)->owner;
  }

  using Access = efi::HiiConfigAccessProtocol;

  // One configuration of a multi-part string: its place, and its own terminated copy.
  struct Part {
    size_t start;
    std::u16string text;
  };
  static std::vector<Part> Parts(Text multi) {
    std::vector<Part> parts;
    const auto starts = config::ConfigStarts(multi);
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : multi.size();  // before the '&'
      parts.push_back({starts[i], std::u16string(multi.substr(starts[i], end - starts[i]))});
    }
    return parts;
  }

  // The driver's progress, moved into the caller's string; the part's start when it points elsewhere.
  static efi::Char16* MapProgress(const efi::Char16* whole, const Part& part, const efi::Char16* driverProgress) {
    const efi::Char16* begin = part.text.c_str();
    size_t into = 0;
    if (driverProgress >= begin && driverProgress <= begin + part.text.size()) into = size_t(driverProgress - begin);
    return const_cast<efi::Char16*>(whole + part.start + into);
  }

  // Finds the part's driver and runs `call` on it; fills `*progress` on failure.
  template <typename Call>
  static efi::Status Route(ConfigRouting& routing, const efi::Char16* whole, const Part& part, efi::Char16** progress,
                           Call call) {
    const auto header = config::ParseHeader(part.text);
    if (!header) {
      *progress = const_cast<efi::Char16*>(whole + part.start);
      return status::kInvalidParameter;
    }
    auto* access = static_cast<Access*>(
        routing.boot_.Protocol(routing.DriverFor(header->path), efi::kHiiConfigAccessProtocolGuid));
    if (access == nullptr) {
      *progress = const_cast<efi::Char16*>(whole + part.start);
      return status::kNotFound;
    }
    efi::Char16* driverProgress = nullptr;
    const efi::Status s = call(access, part.text.c_str(), &driverProgress);
    if (efi::IsError(s)) *progress = MapProgress(whole, part, driverProgress);
    return s;
  }

  static efi::Status Start(const efi::Char16* text, efi::Char16** progress, std::vector<Part>* parts) {
    *progress = const_cast<efi::Char16*>(text);
    *parts = Parts(config::Terminated(text));
    return parts->empty() ? status::kInvalidParameter : status::kSuccess;
  }

  static void Join(std::u16string& all, const efi::Char16* results) {
    if (results == nullptr || *results == 0) return;
    if (!all.empty()) all += u'&';
    all += results;
  }

  static efi::Status EFIAPI ExtractConfig(const efi::HiiConfigRoutingProtocol* self, const efi::Char16* request,
                                          efi::Char16** progress, efi::Char16** results) {
    if (request == nullptr || progress == nullptr || results == nullptr) return status::kInvalidParameter;
    *results = nullptr;
    ConfigRouting& routing = Self(self);
    std::vector<Part> parts;
    if (efi::IsError(Start(request, progress, &parts))) return status::kInvalidParameter;
    std::u16string all;
    for (const Part& part : parts) {
      efi::Char16* answer = nullptr;
      const efi::Status s =
          Route(routing, request, part, progress, [&](Access* access, const efi::Char16* text, efi::Char16** p) {
            return access->ExtractConfig(access, text, p, &answer);
          });
      if (!efi::IsError(s)) Join(all, answer);
      routing.boot_.Free(answer);
      if (efi::IsError(s)) return s;
    }
    *results = routing.boot_.CopyText(all);
    if (*results == nullptr) return status::kOutOfResources;
    *progress = const_cast<efi::Char16*>(request + config::Terminated(request).size());
    return status::kSuccess;
  }

  // Every driver that published a package list and answers Config Access, asked for everything.
  static efi::Status EFIAPI ExportConfig(const efi::HiiConfigRoutingProtocol* self, efi::Char16** results) {
    if (results == nullptr) return status::kInvalidParameter;
    *results = nullptr;
    ConfigRouting& routing = Self(self);
    std::vector<efi::Handle> drivers;
    for (const PackageListPtr& list : routing.database_.Lists())
      if (list->driver != nullptr && std::find(drivers.begin(), drivers.end(), list->driver) == drivers.end())
        drivers.push_back(list->driver);
    std::u16string all;
    bool answered = false;
    for (efi::Handle driver : drivers) {
      auto* access = static_cast<Access*>(routing.boot_.Protocol(driver, efi::kHiiConfigAccessProtocolGuid));
      if (access == nullptr) continue;
      efi::Char16* progress = nullptr;
      efi::Char16* answer = nullptr;
      if (!efi::IsError(access->ExtractConfig(access, nullptr, &progress, &answer))) {
        Join(all, answer);
        answered = true;
      }
      routing.boot_.Free(answer);
    }
    if (!answered) return status::kNotFound;
    *results = routing.boot_.CopyText(all);
    return *results == nullptr ? status::kOutOfResources : status::kSuccess;
  }

  static efi::Status EFIAPI RouteConfig(const efi::HiiConfigRoutingProtocol* self, const efi::Char16* configuration,
                                        efi::Char16** progress) {
    if (configuration == nullptr || progress == nullptr) return status::kInvalidParameter;
    ConfigRouting& routing = Self(self);
    std::vector<Part> parts;
    if (efi::IsError(Start(configuration, progress, &parts))) return status::kInvalidParameter;
    for (const Part& part : parts) {
      const efi::Status s =
          Route(routing, configuration, part, progress, [](Access* access, const efi::Char16* text, efi::Char16** p) {
            return access->RouteConfig(access, text, p);
          });
      if (efi::IsError(s)) return s;
    }
    *progress = const_cast<efi::Char16*>(configuration + config::Terminated(configuration).size());
    return status::kSuccess;
  }

  static efi::Status EFIAPI BlockToConfig(const efi::HiiConfigRoutingProtocol* self, const efi::Char16* request,
                                          const uint8_t* block, uintptr_t blockSize, efi::Char16** config,
                                          efi::Char16** progress) {
    if (request == nullptr || config == nullptr || progress == nullptr) return status::kInvalidParameter;
    *config = nullptr;
    *progress = const_cast<efi::Char16*>(request);
    if (block == nullptr) return status::kInvalidParameter;
    const ConfigOutcome outcome = BlockToConfigText(config::Terminated(request), Bytes(block, blockSize));
    *progress = const_cast<efi::Char16*>(request + outcome.progress);
    if (efi::IsError(outcome.status)) return outcome.status;
    *config = Self(self).boot_.CopyText(outcome.text);
    return *config == nullptr ? status::kOutOfResources : status::kSuccess;
  }

  static efi::Status EFIAPI ConfigToBlock(const efi::HiiConfigRoutingProtocol*, const efi::Char16* response,
                                          uint8_t* block, uintptr_t* blockSize, efi::Char16** progress) {
    if (response == nullptr || blockSize == nullptr || progress == nullptr) return status::kInvalidParameter;
    const ConfigOutcome outcome = ConfigToBlockBytes(config::Terminated(response), block, blockSize);
    *progress = const_cast<efi::Char16*>(response + outcome.progress);
    return outcome.status;
  }

  // The section of a multi-part response that matches every filter given: its header and its
  // body, without the ALTCFG field. No ALTCFG id asks for the current settings.
  static efi::Status EFIAPI GetAltConfig(const efi::HiiConfigRoutingProtocol* self, const efi::Char16* response,
                                         const efi::Guid* guid, const efi::Char16* name,
                                         const efi::DevicePathProtocol* path, const uint16_t* altCfgId,
                                         efi::Char16** altCfgResp) {
    if (response == nullptr || altCfgResp == nullptr) return status::kInvalidParameter;
    for (const Part& part : Parts(config::Terminated(response))) {
      const auto header = config::ParseHeader(part.text);
      if (!header) continue;
      if (guid != nullptr && header->guid != *guid) continue;
      if (name != nullptr && header->name != config::Terminated(name)) continue;
      if (path != nullptr) {
        const Bytes wanted = config::DevicePathAt(path);
        if (!std::equal(header->path.begin(), header->path.end(), wanted.begin(), wanted.end())) continue;
      }
      const Text rest = Text(part.text).substr(header->length);
      std::optional<uint64_t> alt;
      Text body = rest;
      if (const auto field = HexField(rest, 0, config::kAltCfgField)) {
        alt = config::ParseNumber(field->digits);
        body = rest.substr(field->end);
      }
      if (altCfgId == nullptr ? alt.has_value() : alt != std::optional<uint64_t>(*altCfgId)) continue;
      std::u16string out = part.text.substr(0, header->length);
      out += body;
      *altCfgResp = Self(self).boot_.CopyText(out);
      return *altCfgResp == nullptr ? status::kOutOfResources : status::kSuccess;
    }
    return status::kNotFound;
  }
};

ConfigRouting::ConfigRouting(HiiDatabase& database, BootCalls boot)
    : interface_{{Calls::ExtractConfig, Calls::ExportConfig, Calls::RouteConfig, Calls::BlockToConfig,
                  Calls::ConfigToBlock, Calls::GetAltConfig},
                 this},
      database_(database),
      boot_(boot) {}

}  // namespace vorn::testfw
