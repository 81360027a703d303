#include "platform/services/load_option.h"

namespace vorn::fw {

Result<LoadOption> ParseLoadOption(Bytes raw) {
  ByteReader in(raw);
  LoadOption option;
  option.attributes = TRY(in.U32());
  const uint16_t pathListLength = TRY(in.U16());
  option.description = TRY(in.Utf16z());
  option.filePathList = TRY(in.Take(pathListLength));
  option.path = TRY(DevicePathView::Parse(option.filePathList));
  option.optionalData = in.Rest();
  return option;
}

std::vector<uint8_t> SerializeLoadOption(uint32_t attributes, std::u16string_view description, Bytes filePathList,
                                         Bytes optionalData) {
  std::vector<uint8_t> out;
  ByteWriter writer(out);
  writer.U32(attributes);
  writer.U16(uint16_t(filePathList.size()));
  writer.Utf16z(description);
  writer.Raw(filePathList.data(), filePathList.size());
  writer.Raw(optionalData.data(), optionalData.size());
  return out;
}

std::u16string LoadOptionName(std::u16string_view prefix, uint16_t number) {
  constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
  std::u16string name(prefix);
  for (int shift = 12; shift >= 0; shift -= 4) name.push_back(kHexDigits[(number >> shift) & 0xF]);
  return name;
}

}  // namespace vorn::fw
