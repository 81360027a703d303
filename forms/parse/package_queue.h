// HII package notifications. While setup runs, drivers add, update and remove their forms at any
// moment, even from inside an engine operation; the notification only appends to a queue and sets
// a pending flag. The main loop drains the queue between its steps: it first prunes notifications
// that cancel each other, then turns each one left into an addition, update or removal of a form
// set.
#pragma once

#include <cstddef>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// One notification. Its forms are read when it is carried out, not when it arrives: a list that
// changed in between is shown as it is then, and one that is gone is not shown at all.
struct PackageNotification {
  efi::HiiHandle handle = nullptr;
  efi::HiiDatabaseNotifyType type = 0;
  PackageNotification* older = nullptr;
  PackageNotification* newer = nullptr;
};

// Registered with the HII database for forms packages: NEW_PACK, REMOVE_PACK and ADD_PACK.
efi::Status EFIAPI PackageNotifyCallback(uint8_t packageType, const efi::Guid* packageGuid,
                                         const efi::HiiPackageHeader* package, efi::HiiHandle handle,
                                         efi::HiiDatabaseNotifyType notifyType);

// Set by every notification, cleared once the queue is drained empty.
bool PackageNotifyPending();
size_t PackageNotifyQueueCount();
// The oldest notification waiting (each links to the newer ones), or null.
const PackageNotification* PackageNotifyQueueOldest();

enum class QueueDropMode {
  Node = 0,                   // the node itself
  OthersOfHandle = 1,         // every other node of the handle
  OthersOfHandleAndType = 3,  // every other node of the node's handle and type
};
// EFI_NOT_FOUND when nothing went, EFI_INVALID_PARAMETER without a queue.
efi::Status PackageNotifyQueueDrop(QueueDropMode mode, efi::HiiHandle handle, PackageNotification* node);

// Prunes notifications that cancel each other. Success when the last one looked at belongs to a
// known package list, EFI_NOT_FOUND when not, EFI_ABORTED when nothing is left to do.
efi::Status PackageNotifyQueueProcess();

// Prunes, then carries out the notifications, oldest first. Does nothing while a sweep of driver
// callbacks runs; a drain handles at most what was queued when it began and a bounded number more, so a
// driver that answers every change with another cannot hold the main loop.
Result<void> PackageNotifyQueueDrain();

// Frees every waiting notification (when the parsed forms are released).
void PackageNotifyQueueClear();

}  // namespace vorn::engine
