// The platform's legacy BIOS, found once, and the tables it hands out: the BBS table of legacy
// boot devices, whose priorities the engine sets before a legacy boot, and the HDD information of
// the IDE channels. Both are another driver's memory; every entry is reached through these views,
// which refuse indexes beyond the counts the legacy BIOS gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/uefi/protocols/bbs_table.h"
#include "platform/uefi/protocols/legacy_bios.h"

namespace vorn::engine {

// The legacy BIOS, located on first use and kept; a failed lookup is tried again next time.
Result<efi::LegacyBiosProtocol*> LegacyBiosLocate();
// Forgets the located legacy BIOS (teardown; between host tests).
void LegacyBiosForget();

class BbsTable {
 public:
  // The tables as GetBbsInfo gives them now.
  static Result<BbsTable> Get();

  uint16_t Count() const { return count_; }
  bool Has(size_t index) const { return index < count_; }
  // A copy of entry `index`; nothing beyond the table.
  std::optional<efi::BbsTableEntry> Entry(size_t index) const;
  uint16_t Priority(size_t index) const;
  void SetPriority(size_t index, uint16_t priority);
  // Every entry's priority becomes "unprioritised", apart from the priorities that keep a meaning
  // of their own (do not boot, lowest, ignore).
  void ResetPriorities();

  // The device's EFI handle, as the entry records it.
  efi::Handle DeviceHandle(size_t index) const;
  // The entry's ASCII description, at most `limit` characters; nothing when it has none.
  std::optional<std::u16string> Description(size_t index, size_t limit) const;

  uint16_t HddCount() const { return hddCount_; }
  // IDENTIFY word `word` of the drive on `channel` (master or slave); nothing beyond the array.
  std::optional<uint16_t> IdentifyWord(size_t channel, bool slave, size_t word) const;

 private:
  uint8_t* entries_ = nullptr;
  uint16_t count_ = 0;
  const uint8_t* hdd_ = nullptr;
  uint16_t hddCount_ = 0;
};

}  // namespace vorn::engine
