// EFI_LOAD_OPTION, the value of every Boot####, Driver#### and SysPrep#### variable: attributes,
// a description, the list of device paths and the optional data behind them. Read through one
// bounded parser, since any program with variable access may have written it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/services/device_path.h"

namespace vorn::fw {

namespace load_option_attribute {
inline constexpr uint32_t kActive = 0x00000001;
inline constexpr uint32_t kForceReconnect = 0x00000002;
inline constexpr uint32_t kHidden = 0x00000008;
inline constexpr uint32_t kCategoryApplication = 0x00000100;
}  // namespace load_option_attribute

// A parsed option; its spans point into the bytes it was parsed from.
struct LoadOption {
  uint32_t attributes = 0;
  std::u16string description;
  Bytes filePathList;   // all FilePathListLength bytes
  DevicePathView path;  // the first path of the list, checked
  Bytes optionalData;
};

// Fails when the value is shorter than its fields say, the description has no terminator, or the
// first path of the list is malformed or does not end inside the list.
Result<LoadOption> ParseLoadOption(Bytes raw);

// The value of a load option with one path (end node included) and its optional data.
std::vector<uint8_t> SerializeLoadOption(uint32_t attributes, std::u16string_view description, Bytes filePathList,
                                         Bytes optionalData = {});

// "Boot0001" and its kin: the option's variable name, four upper-case hex digits after the prefix.
std::u16string LoadOptionName(std::u16string_view prefix, uint16_t number);

}  // namespace vorn::fw
