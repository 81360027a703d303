// The stores the dialogs' fields commit into. Each belongs to the screen named beside it, which
// sizes it when it fills the dialog; the page event callback writes them on a commit, never past
// the size the owner gave.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/passwords/secret_buffer.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::pages {

// Four addresses of four octets: the host's, its mask, the gateway's and the name server's.
inline constexpr size_t kStaticAddressOctets = 16;

struct DialogStores {
  // The text-entry dialog: its caller's text and the most characters it takes.
  std::u16string* textEntry = nullptr;
  size_t textEntryLimit = 0;
  // The internet update's login and fixed addresses (address, mask, gateway, name server).
  std::u16string netLoginName;
  engine::SecretBuffer netLoginPassword;
  std::array<uint8_t, kStaticAddressOctets> netStaticAddress{};
  // The front page's panel order and the boot-order popup's new order; their owners size them.
  std::vector<uint16_t> fpLayout;
  std::vector<uint16_t> pendingBootOrder;
  // The popup list's offered entries: their tokens in the package of `offeredPackage`.
  std::vector<efi::StringId> popupOffered;
  efi::HiiHandle offeredPackage = nullptr;
  // The progress box's bar, in percent.
  uint32_t progressPercent = 0;
};

DialogStores& GuiDialogStores();

// The date and time dialog's field commit into its record (EditedDialogDate): the number taken into the record's field,
// kept to the calendar (a day never past its month's last).
void DateTimeFieldCommit(efi::Time& record, uint32_t field, uint16_t number);
// An octet of a fixed address: at most 223 for the first octet of an address, the gateway and the
// name server (no multicast or reserved network), at most 255 otherwise.
uint8_t AddressOctetClamp(uint32_t octet, uint16_t number);

}  // namespace vorn::pages
