#include "core/boot/device_path_text.h"

#include "platform/base/bytes.h"
#include "platform/base/format.h"
#include "platform/services/device_path.h"

namespace vorn::engine {
namespace {

namespace dp = efi::device_path;

// A type byte with bit 7 set and the end type: an instance end shown as a separator.
constexpr uint8_t kSeparatorType = 0xFF;
constexpr uint8_t kMbrSignature = 1;
constexpr uint8_t kGuidSignature = 2;
constexpr size_t kHardDriveSignature = 20;
constexpr size_t kHardDriveMbrType = 36;

std::u16string GenericText(const fw::DevicePathNode& node) {
  return WideFormat(u"DevicePath(Type %x, SubType %x)", unsigned(node.type), unsigned(node.subType));
}

Result<std::u16string> GuidText(const char16_t* format, Bytes payload) {
  ByteReader in(payload);
  const efi::Guid guid = TRY(in.Guid());
  return WideFormat(format, guid);
}

Result<std::u16string> HardwareText(const fw::DevicePathNode& node) {
  ByteReader in(node.payload);
  switch (node.subType) {
    case dp::kHardwarePci: {
      const uint8_t function = TRY(in.U8());
      const uint8_t device = TRY(in.U8());
      return WideFormat(u"PCI(%X|%X)\\", unsigned(device), unsigned(function));
    }
    case dp::kHardwarePcCard: return WideFormat(u"Pccard(Socket %x)\\", unsigned(TRY(in.U8())));
    case dp::kHardwareVendor: return GuidText(u"VenHw(%g)\\", node.payload);
    default: return GenericText(node);
  }
}

Result<std::u16string> MessagingText(const fw::DevicePathNode& node) {
  ByteReader in(node.payload);
  switch (node.subType) {
    case dp::kMessagingAtapi: {
      const uint8_t secondary = TRY(in.U8());
      const uint8_t slave = TRY(in.U8());
      return WideFormat(u"ATA(%s,%s)\\", secondary ? u"Sec" : u"Pri", slave ? u"Sl" : u"Ma");
    }
    case dp::kMessagingScsi: {
      const uint16_t target = TRY(in.U16());
      const uint16_t lun = TRY(in.U16());
      return WideFormat(u"SCSI(%x,%x)\\", unsigned(target), unsigned(lun));
    }
    case dp::kMessagingUsb: {
      const uint8_t port = TRY(in.U8());
      const uint8_t interface = TRY(in.U8());
      return WideFormat(u"USB(%x,%x)\\", unsigned(port), unsigned(interface));
    }
    case dp::kMessagingVendor: return GuidText(u"VenMsg(%g)\\", node.payload);
    default: return GenericText(node);
  }
}

Result<std::u16string> HardDriveText(const fw::DevicePathNode& node) {
  ByteReader in(node.payload);
  const uint32_t partition = TRY(in.U32());
  TRY(in.Seek(kHardDriveMbrType));
  const uint8_t mbrType = TRY(in.U8());
  const uint8_t signatureType = TRY(in.U8());  // right after the MBR type
  TRY(in.Seek(kHardDriveSignature));
  if (signatureType == kMbrSignature) return WideFormat(u"HD(Part%d,Sig%08X)", partition, TRY(in.U32()));
  if (signatureType == kGuidSignature) {
    const efi::Guid signature = TRY(in.Guid());
    return WideFormat(u"HD(Part%d,Sig%g)", partition, signature);
  }
  return WideFormat(u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, unsigned(mbrType), unsigned(signatureType));
}

// The file name the node holds, up to its terminator.
std::u16string FileNameText(const fw::DevicePathNode& node) {
  ByteReader in(node.payload);
  std::u16string name;
  while (in.Remaining() >= sizeof(char16_t)) {
    const char16_t c = char16_t(in.U16().value_or(0));
    if (c == 0) break;
    name.push_back(c);
  }
  return name;
}

Result<std::u16string> MediaText(const fw::DevicePathNode& node) {
  ByteReader in(node.payload);
  switch (node.subType) {
    case dp::kMediaHardDrive: return HardDriveText(node);
    case dp::kMediaCdRom: return WideFormat(u"CDROM(Entry%x)\\", TRY(in.U32()));
    case dp::kMediaVendor: return GuidText(u"VenMedia(%g)\\", node.payload);
    case dp::kMediaFilePath: return FileNameText(node);
    default: return GenericText(node);
  }
}

std::u16string NodeText(const fw::DevicePathNode& node) {
  if (node.Raw()->type == kSeparatorType) return u"|";
  Result<std::u16string> text = std::u16string();
  switch (node.type) {
    case dp::kHardware: text = HardwareText(node); break;
    case dp::kAcpi: return {};
    case dp::kMessaging: text = MessagingText(node); break;
    case dp::kMedia: text = MediaText(node); break;
    case dp::kEnd: return {};
    default: return GenericText(node);
  }
  return text ? *text : GenericText(node);
}

}  // namespace

std::optional<std::u16string> DevicePathToDisplayText(const efi::DevicePathProtocol* path) {
  auto view = fw::DevicePathView::Of(path);
  if (!view) return std::nullopt;
  std::u16string text;
  for (const fw::DevicePathNode& node : *view) {
    text += NodeText(node);
    if (text.size() >= kDisplayTextLength) {
      text.resize(kDisplayTextLength);
      break;
    }
  }
  return text;
}

}  // namespace vorn::engine
