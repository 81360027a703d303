#include "forms/text/page_history.h"

#include "forms/records/form_tables.h"

namespace vorn::engine::ui {

void PageHistory::Reset() {
  entries_.clear();
  firstPage_.reset();
}

std::optional<size_t> PageHistory::EntryOf(uint32_t pageIndex) const {
  const PageRecord* page = Forms().Page(pageIndex);
  if (page == nullptr) return std::nullopt;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].handle == page->hiiHandle && entries_[i].formId == page->formId) return i;
  return std::nullopt;
}

Result<uint16_t> PageHistory::FindParent(uint32_t pageIndex) const {
  const auto entry = EntryOf(pageIndex);
  if (!entry) return Fail(status::kNotFound);
  const Entry& found = entries_[*entry];
  if (found.parentHandle == nullptr && found.parentFormId == 0) return Fail(status::kNotFound);
  for (uint32_t i = firstPage_.value_or(0); i < Forms().PageCount(); ++i) {
    const PageRecord* page = Forms().Page(i);
    if (page != nullptr && page->hiiHandle == found.parentHandle && page->formId == found.parentFormId)
      return uint16_t(i);
  }
  return Fail(status::kNotFound);
}

Result<void> PageHistory::Push(uint16_t from, uint32_t to) {
  if (from == to) return Ok();
  if (!firstPage_) firstPage_ = to;
  const PageRecord* page = Forms().Page(to);
  if (page == nullptr) return Fail(status::kAborted);
  if (const auto entry = EntryOf(to)) {
    if (FindParent(to)) {
      entries_.resize(*entry + 1);
      return Ok();
    }
    entries_.resize(1);
    return Fail(status::kNotFound);
  }
  Entry added{page->hiiHandle, page->formId, nullptr, 0};
  if (!entries_.empty()) {
    added.parentHandle = entries_.back().handle;
    added.parentFormId = entries_.back().formId;
  }
  entries_.push_back(added);
  return Fail(status::kNotFound);
}

}  // namespace vorn::engine::ui
