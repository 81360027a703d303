// The pages a form set's forms will take and the parent of each: a form's parent is the form
// whose REF leads to it (the later REF wins), else the form set's first form, which has none.
// Parent chains that loop are cut at the form where the loop shows.
#pragma once

#include <cstdint>

#include "forms/ifr/ifr_op.h"
#include "platform/services/pool_array.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

class FormIdMap {
 public:
  // From the FORM_SET's scope; its forms take page indexes from `firstPageIndex` on, in order.
  Result<void> Build(IfrOp formSet, uint16_t firstPageIndex);

  // The page of a form, 0 when the form set has no such form.
  uint16_t PageOf(efi::FormId formId) const;
  // The parent page of the form that takes this page, 0 when none.
  uint16_t ParentOfPage(uint16_t pageIndex) const;

  // A form that was to take page `from` takes page `to` instead; the pages above `from` move one
  // down, since `from` is not used.
  void MovePage(uint16_t from, uint16_t to);

 private:
  struct Entry {
    efi::FormId formId;
    uint16_t page;
    uint16_t parent;
    bool parentFromRef;
  };
  Entry* Find(efi::FormId formId);
  const Entry* Find(efi::FormId formId) const;
  Entry* EntryOfPage(uint16_t pageIndex);
  Result<void> Collect(IfrOp formSet);
  void Assign(IfrOp formSet, uint16_t firstPageIndex);
  void CutLoops();

  fw::PoolArray<Entry> entries_;  // sorted by form id
  uint16_t firstPage_ = 0;
};

}  // namespace vorn::engine
