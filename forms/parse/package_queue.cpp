/*
 * Collects HII package notifications in a doubly linked list and later turns them into form-set
 * additions, removals and updates. The callback appends at the newest end; a drain prunes the list
 * once, then takes nodes one at a time from the oldest end, so the changes happen in the order
 * they arrived. The list and the pending flag are shared with the callback, so the drain holds the
 * guard while it prunes or unlinks and lets it go while it carries a change out, which can bring
 * new notifications. Whoever unlinks a node owns it and must free it.
 */
#include "forms/parse/package_queue.h"

#include <new>

#include "forms/config/driver_context.h"
#include "forms/parse/parse_manager.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

namespace notify = efi::hii_notify;

// Notifications a drain takes on top of those waiting when it began.
constexpr size_t kDrainAllowance = 32;

struct Queue {
  PackageNotification* oldest = nullptr;
  PackageNotification* newest = nullptr;
  size_t count = 0;
  bool pending = false;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

// The queue is shared with notifications that arrive at TPL_NOTIFY.
fw::TplGuard GuardQueue() { return fw::TplGuard(efi::tpl::kNotify); }

// Leaves the node allocated, with both links cleared. The node must be in the queue, as the count
// is lowered without a check.
void Unlink(PackageNotification* node) {
  Queue& q = TheQueue();
  if (node->older != nullptr) node->older->newer = node->newer;
  if (node->newer != nullptr) node->newer->older = node->older;
  if (q.oldest == node) q.oldest = node->newer;
  if (q.newest == node) q.newest = node->older;
  node->older = node->newer = nullptr;
  --q.count;
}

void Remove(PackageNotification* node) {
  Unlink(node);
  delete node;
}

// Removes every node that matches, except `keep`; true when one went.
template <typename Match>
bool RemoveWhere(PackageNotification* keep, Match&& match) {
  bool removed = false;
  for (PackageNotification* n = TheQueue().newest; n != nullptr;) {
    // Read before the match, since Remove frees the node.
    PackageNotification* older = n->older;
    if (n != keep && match(*n)) {
      Remove(n);
      removed = true;
    }
    n = older;
  }
  return removed;
}

template <typename Match>
PackageNotification* FindOlder(PackageNotification* from, Match&& match) {
  for (PackageNotification* n = from->older; n != nullptr; n = n->older)
    if (match(*n)) return n;
  return nullptr;
}

// Ownership passes to the caller. The guard ends with the return, so the node is carried out at
// the caller's own task priority.
PackageNotification* TakeOldest() {
  auto guard = GuardQueue();
  PackageNotification* node = TheQueue().oldest;
  if (node != nullptr) Unlink(node);
  return node;
}

Result<void> CarryOut(PackageNotification& node) {
  switch (node.type) {
    case notify::kNewPack: return DynamicFormSetAdd(node.handle);
    case notify::kRemovePack: {
      auto removed = DynamicFormSetRemove(node.handle);
      // Marked even when the removal failed, so that a later update of this handle is parsed as a
      // returning form set.
      ExpectFormSetBack(node.handle);
      return removed;
    }
    case notify::kAddPack: return DynamicFormSetUpdate(node.handle);
    default: return Ok();
  }
}

}  // namespace

efi::Status EFIAPI PackageNotifyCallback(uint8_t, const efi::Guid*, const efi::HiiPackageHeader*, efi::HiiHandle handle,
                                         efi::HiiDatabaseNotifyType notifyType) {
  auto* node = new (std::nothrow) PackageNotification;
  if (node == nullptr) return status::kOutOfResources;
  node->handle = handle;
  node->type = notifyType;
  // The node is filled in before the guard is taken, which keeps the raised section down to the
  // linking.
  auto guard = GuardQueue();
  Queue& q = TheQueue();
  node->older = q.newest;
  if (q.newest != nullptr) q.newest->newer = node;
  q.newest = node;
  if (q.oldest == nullptr) q.oldest = node;
  ++q.count;
  q.pending = true;
  return status::kSuccess;
}

bool PackageNotifyPending() { return TheQueue().pending; }
size_t PackageNotifyQueueCount() { return TheQueue().count; }
const PackageNotification* PackageNotifyQueueOldest() { return TheQueue().oldest; }

efi::Status PackageNotifyQueueDrop(QueueDropMode mode, efi::HiiHandle handle, PackageNotification* node) {
  if (TheQueue().oldest == nullptr) return status::kInvalidParameter;
  if (node == nullptr) return status::kInvalidParameter;
  bool removed = false;
  switch (mode) {
    case QueueDropMode::Node:
      // Frees the caller's node, so its pointer is dead afterwards.
      Remove(node);
      removed = true;
      break;
    case QueueDropMode::OthersOfHandle:
      removed = RemoveWhere(node, [&](const PackageNotification& n) { return n.handle == handle; });
      break;
    case QueueDropMode::OthersOfHandleAndType: {
      const efi::HiiHandle h = handle != nullptr ? handle : node->handle;
      const auto type = node->type;
      removed = RemoveWhere(node, [&](const PackageNotification& n) { return n.handle == h && n.type == type; });
      break;
    }
  }
  return removed ? status::kSuccess : status::kNotFound;
}

// Takes no guard itself; the drain calls it with the guard held. The first pass keeps the newest
// removal and the newest update of a handle; the second goes from newest to oldest and weighs what
// is left against the other nodes.
efi::Status PackageNotifyQueueProcess() {
  Queue& q = TheQueue();
  if (q.oldest == nullptr) return status::kSuccess;

  // A repeated removal or update of the same package list counts once.
  for (PackageNotification* n = q.newest; n != nullptr; n = n->older)
    if (n->type == notify::kRemovePack || n->type == notify::kAddPack)
      (void)PackageNotifyQueueDrop(QueueDropMode::OthersOfHandleAndType, nullptr, n);
  if (q.oldest == nullptr) return status::kAborted;

  bool lastKnown = false;
  const std::optional<efi::HiiHandle> expected = ExpectedBack();
  for (PackageNotification* n = q.newest; n != nullptr;) {
    PackageNotification* older = n->older;
    const bool known = FormSetHandleKnown(n->handle);
    lastKnown = known;
    const efi::HiiHandle handle = n->handle;
    switch (n->type) {
      case notify::kRemovePack:
        if (!known) {
          Remove(n);
          break;
        }
        if (FindOlder(n,
                      [&](const PackageNotification& o) { return o.type == notify::kNewPack && o.handle == handle; })) {
          // Added and removed again before anything was shown: neither happens.
          RemoveWhere(nullptr, [&](const PackageNotification& o) { return o.handle == handle; });
          // The node itself went too, so the walk starts again from the newest one left.
          older = q.newest;
          break;
        }
        RemoveWhere(n, [&](const PackageNotification& o) { return o.handle == handle; });
        // The neighbour saved above may just have been freed, so it is read again from the
        // surviving node.
        older = n->older;
        break;
      case notify::kAddPack: {
        if (!known) {
          Remove(n);
          break;
        }
        if (expected) {
          RemoveWhere(n, [&](const PackageNotification& o) { return o.handle == *expected; });
          older = n->older;
          break;
        }
        // An update after a removal of the same list: the two are carried out in order.
        if (PackageNotification* removal = FindOlder(
                n, [&](const PackageNotification& o) { return o.type == notify::kRemovePack && o.handle == handle; }))
          older = removal->older;
        break;
      }
      default: break;
    }
    n = older;
  }
  return lastKnown ? status::kSuccess : status::kNotFound;
}

Result<void> PackageNotifyQueueDrain() {
  if (EngineDriverCalls().callbackSweep) return Ok();
  size_t budget;
  {
    auto guard = GuardQueue();
    (void)PackageNotifyQueueProcess();
    // Counted after the pruning: with 3 nodes left, this drain carries out at most 35.
    budget = TheQueue().count + kDrainAllowance;
  }
  Result<void> result;
  for (; budget > 0; --budget) {
    PackageNotification* node = TakeOldest();
    if (node == nullptr) break;
    auto carried = CarryOut(*node);
    // Running out of memory is reported but does not stop the drain; other failures are dropped.
    if (!carried && carried.status() == status::kOutOfResources) result = carried;
    delete node;
  }
  auto guard = GuardQueue();
  // If the budget ran out first, the flag stays set and the next drain goes on with the rest.
  if (TheQueue().oldest == nullptr) TheQueue().pending = false;
  return result;
}

void PackageNotifyQueueClear() {
  auto guard = GuardQueue();
  Queue& q = TheQueue();
  while (q.oldest != nullptr) Remove(q.oldest);
  q.pending = false;
}

}  // namespace vorn::engine
