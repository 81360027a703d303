// One package list that carries forms, as the parse manager keeps it: a private, checked copy of
// its first forms package, whose bytes every record of the form set points into.
#pragma once

#include <cstdint>
#include <vector>

#include "core/setup_data/records.h"
#include "platform/base/bytes.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

struct FormSetEntry {
  fw::PoolPtr<uint8_t> package;  // the forms package, header first; null when none could be had
  size_t packageSize = 0;        // bytes of the copy the form set takes (the checked length)
  uint32_t packageLength = 0;    // the length its header declares
  efi::HiiHandle handle = nullptr;
  uint16_t formSetClass = 0;
  uint16_t subclass = 0;
  uint64_t listSize = 0;  // the package list's size when it was exported
  bool parsed = false;
  // Each form set's entry on the root page, with the spacer entries placed before it.
  struct RootEntry {
    ControlRecord* control;
    uint8_t spacers;
  };
  std::vector<RootEntry> rootEntries;

  bool HasPackage() const { return package != nullptr; }
  Bytes Package() const { return Bytes(package.get(), packageSize); }
};

}  // namespace vorn::engine
