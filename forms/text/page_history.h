// The text browser's page history: which page each visited page was reached from, so that Escape
// returns to the page the user came from rather than to the form's declared parent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine::ui {

class PageHistory {
 public:
  // The page a page was reached from; EFI_NOT_FOUND when the history does not know it.
  Result<uint16_t> FindParent(uint32_t pageIndex) const;
  // Records a move from one page to another. Success when the target was in the history (which is
  // cut after it); EFI_NOT_FOUND when it was added or is a first page; EFI_ABORTED for a page
  // index without a page.
  Result<void> Push(uint16_t from, uint32_t to);
  void Reset();
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    efi::HiiHandle handle;
    efi::FormId formId;
    efi::HiiHandle parentHandle;
    efi::FormId parentFormId;
  };
  std::optional<size_t> EntryOf(uint32_t pageIndex) const;

  std::vector<Entry> entries_;
  std::optional<uint32_t> firstPage_;
};

}  // namespace vorn::engine::ui
