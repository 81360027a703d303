// The volumes that file objects are opened on, as the firmware has them right now: the handles of
// Block IO, Firmware Volume2, Load File and Simple File System, in the firmware's order, and each
// file system's information record (for its label). Taken afresh for every open, so that a volume
// that arrived later (a USB stick plugged in) is found. Volume numbers in names index these lists.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/file_system.h"
#include "toolkit/files/heap.h"

namespace vorn::toolkit {

struct VolumeLists {
  fw::HandleBuffer blockIo;
  fw::HandleBuffer firmwareVolumes;
  fw::HandleBuffer loadFile;
  fw::HandleBuffer fileSystems;
  // At the index of each file system: its label, empty when its information could not be read.
  std::vector<std::optional<std::u16string>> labels;

  static VolumeLists Take();

  // The index of the handle in the file-system list.
  std::optional<size_t> FileSystemIndexOf(efi::Handle handle) const;
  // The first file system whose label begins with `prefix` ('_' standing for a space; letters
  // compared by their low byte, in either case). An empty prefix takes the first file system with
  // a label.
  std::optional<size_t> FileSystemByLabel(std::string_view prefix) const;
};

}  // namespace vorn::toolkit
