#include "forms/parse/form_id_map.h"

#include <algorithm>

namespace vorn::engine {
namespace {

bool IsForm(IfrOp op) { return op.Is(Opcode::Form) || op.Is(Opcode::FormMap); }
efi::FormId FormIdOf(IfrOp form) { return form.Read<uint16_t>(offsetof(ifr::Form, formId)); }
// A REF that names a form: every length but the shortest, whose target is its value.
bool NamesForm(IfrOp ref) { return ref.Is(Opcode::Ref) && ref.Holds(ifr::kRefFormIdOffset, sizeof(efi::FormId)); }
efi::FormId RefTargetForm(IfrOp ref) { return ref.Read<uint16_t>(ifr::kRefFormIdOffset); }

}  // namespace

FormIdMap::Entry* FormIdMap::Find(efi::FormId formId) {
  return const_cast<Entry*>(static_cast<const FormIdMap*>(this)->Find(formId));
}

const FormIdMap::Entry* FormIdMap::Find(efi::FormId formId) const {
  const Entry* at = std::lower_bound(entries_.begin(), entries_.end(), formId,
                                     [](const Entry& e, efi::FormId id) { return e.formId < id; });
  return at != entries_.end() && at->formId == formId ? at : nullptr;
}

FormIdMap::Entry* FormIdMap::EntryOfPage(uint16_t pageIndex) {
  if (pageIndex == 0) return nullptr;
  for (Entry& e : entries_)
    if (e.page == pageIndex) return &e;
  return nullptr;
}

Result<void> FormIdMap::Collect(IfrOp formSet) {
  for (ScopeCursor cursor(formSet); !cursor.Done(); cursor.Next()) {
    const IfrOp op = cursor.Current();
    efi::FormId id;
    if (IsForm(op)) {
      id = FormIdOf(op);
    } else if (NamesForm(op)) {
      id = RefTargetForm(op);
    } else {
      continue;
    }
    const Entry* at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                       [](const Entry& e, efi::FormId key) { return e.formId < key; });
    if (at != entries_.end() && at->formId == id) continue;
    TRY(entries_.Insert(size_t(at - entries_.begin()), Entry{id, 0, 0, false}));
  }
  return Ok();
}

void FormIdMap::Assign(IfrOp formSet, uint16_t firstPageIndex) {
  uint16_t next = firstPageIndex;
  uint16_t currentPage = 0;
  efi::FormId currentForm = 0;
  std::optional<efi::FormId> firstForm;
  for (ScopeCursor cursor(formSet); !cursor.Done(); cursor.Next()) {
    const IfrOp op = cursor.Current();
    if (IsForm(op)) {
      currentForm = FormIdOf(op);
      Entry* entry = Find(currentForm);
      entry->page = currentPage = next++;
      if (!firstForm) {
        firstForm = currentForm;
        entry->parent = 0;
      } else if (!entry->parentFromRef) {
        entry->parent = firstPageIndex;
      }
    } else if (NamesForm(op) && firstForm) {
      const efi::FormId target = RefTargetForm(op);
      if (target == *firstForm || target == currentForm) continue;
      Entry* entry = Find(target);
      entry->parent = currentPage;
      entry->parentFromRef = true;
    }
  }
}

void FormIdMap::CutLoops() {
  const size_t limit = entries_.size();
  // The analyzer takes the vector's begin for null while it differs from its end.
  for (Entry& start : entries_) {  // NOLINT(clang-analyzer-core.NullDereference)
    Entry* at = &start;
    for (size_t steps = 0; at != nullptr && at->parent != 0 && steps <= limit; ++steps) {
      at = EntryOfPage(at->parent);
      if (at == &start) {
        start.parent = start.page == firstPage_ ? 0 : firstPage_;
        break;
      }
    }
  }
}

Result<void> FormIdMap::Build(IfrOp formSet, uint16_t firstPageIndex) {
  entries_.Clear();
  firstPage_ = firstPageIndex;
  TRY(Collect(formSet));
  Assign(formSet, firstPageIndex);
  CutLoops();
  return Ok();
}

uint16_t FormIdMap::PageOf(efi::FormId formId) const {
  const Entry* entry = Find(formId);
  return entry != nullptr ? entry->page : 0;
}

uint16_t FormIdMap::ParentOfPage(uint16_t pageIndex) const {
  for (const Entry& e : entries_)
    if (e.page == pageIndex) return e.parent;
  return 0;
}

void FormIdMap::MovePage(uint16_t from, uint16_t to) {
  auto move = [&](uint16_t& index) {
    if (index == from) {
      index = to;
    } else if (index > from) {
      --index;
    }
  };
  for (Entry& e : entries_) {
    move(e.page);
    move(e.parent);
  }
  if (firstPage_ == from) firstPage_ = to;
}

}  // namespace vorn::engine
