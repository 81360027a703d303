// One table of the image cache: pictures by a key of bytes (a path, a picture id, a 16-byte key),
// in a uthash table with its default hash. Entries are never removed, only given a new picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/base/bytes.h"
#include "toolkit/files/heap.h"
#include "toolkit/image/picture.h"

// The table's own memory comes from the toolkit's heap, and running out of it is not fatal: the
// add is left undone and the table reports it.
#define uthash_malloc(size) ::vorn::toolkit::HeapAlloc(size)
#define uthash_free(block, size) ::vorn::toolkit::HeapFree(block)
#define HASH_NONFATAL_OOM 1
#define uthash_nonfatal_oom(entry) (outOfMemory_ = true)
#include <uthash.h>

namespace vorn::toolkit {

template <size_t kMaxKey>
class PictureTable {
 public:
  PictureTable() = default;
  PictureTable(const PictureTable&) = delete;
  PictureTable& operator=(const PictureTable&) = delete;
  ~PictureTable() {
    Entry* entry = nullptr;
    Entry* next = nullptr;
    HASH_ITER(hh, head_, entry, next) {
      // HASH_ITER has read the next entry before this one is unlinked; the analyzer follows the
      // table's tail bookkeeping into the entry freed on the previous turn.
      HASH_DEL(head_, entry);  // NOLINT(clang-analyzer-cplusplus.NewDelete)
      delete entry;
    }
  }

  static bool Fits(Bytes key) { return !key.empty() && key.size() <= kMaxKey; }

  // Null when the key is not in the table.
  RefPtr<CPicture> Find(Bytes key) const {
    if (!Fits(key)) return nullptr;
    Entry* entry = nullptr;
    HASH_FIND(hh, head_, key.data(), unsigned(key.size()), entry);
    return entry != nullptr ? entry->picture : nullptr;
  }

  // Adds the key or gives it the new picture; false when the key does not fit or memory ran out.
  bool Put(Bytes key, const RefPtr<CPicture>& picture) {
    if (!Fits(key)) return false;
    Entry* entry = nullptr;
    HASH_FIND(hh, head_, key.data(), unsigned(key.size()), entry);
    if (entry != nullptr) {
      entry->picture = picture;
      return true;
    }
    entry = new (std::nothrow_t{}) Entry();
    if (entry == nullptr) return false;
    memcpy(entry->key, key.data(), key.size());
    entry->picture = picture;
    outOfMemory_ = false;
    HASH_ADD(hh, head_, key, unsigned(key.size()), entry);
    if (outOfMemory_) {
      delete entry;
      return false;
    }
    return true;
  }

  size_t Count() const { return HASH_COUNT(head_); }

 private:
  struct Entry {
    uint8_t key[kMaxKey] = {};
    RefPtr<CPicture> picture;
    UT_hash_handle hh;
  };

  Entry* head_ = nullptr;
  bool outOfMemory_ = false;
};

}  // namespace vorn::toolkit
