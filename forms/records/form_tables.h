// The engine's pages, controls, variables and form sets once the forms are parsed, and the one
// view through which every reader reaches them. Before the first parse (and after a release) the
// view shows the compiled setup data's own tables; while parsed tables exist it shows those.
//
// Parsed records never move: each lives in the tables' arena from the moment it is made until the
// tables are released, so a pointer to a page, control, variable or form-set record stays valid
// while setup runs. Questions are indexed by HII handle and question id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/setup_data/records.h"
#include "forms/records/record_arena.h"
#include "platform/services/pool_array.h"

namespace vorn::engine {

// The variable index of no variable at all; reads and writes of it fail.
inline constexpr uint32_t kNoVariable = 0xFFFFFFFF;

// A page and its controls, in form order. `record.controlCount` follows `controls`.
struct Page {
  PageRecord record{};
  fw::PoolArray<ControlRecord*> controls;

  Result<void> Append(ControlRecord* control);
  Result<void> Insert(size_t position, ControlRecord* control);
};

inline bool IsRemovedHandle(efi::HiiHandle handle) { return uintptr_t(handle) == kRemovedFormSetHandle; }
// A page that belongs to a form set now present: not a placeholder of the setup data (handle 0)
// and not one whose form set was removed (its IFR is gone).
inline bool PageIsLive(const PageRecord& page) { return page.hiiHandle != nullptr && !IsRemovedHandle(page.hiiHandle); }

// One question of the index: where its control sits.
struct QuestionEntry {
  efi::HiiHandle handle;
  efi::QuestionId questionId;
  uint16_t pageIndex;
  uint32_t position;
  ControlRecord* control;
};

class ParsedTables {
 public:
  ParsedTables() = default;
  ParsedTables(const ParsedTables&) = delete;
  ParsedTables& operator=(const ParsedTables&) = delete;
  ~ParsedTables();

  // ---- Pages: index 0 is the root page.
  uint32_t PageCount() const { return uint32_t(pages_.size()); }
  Page* PageAt(uint32_t index) const { return index < pages_.size() ? pages_[index] : nullptr; }
  // A new page at the end; its own index is set to its position.
  Result<Page*> AppendPage(const PageRecord& header);
  // Takes a page built elsewhere (allocated with new) as the last one, keeping its own index.
  Result<void> AdoptPage(Page* page);

  // ---- Controls: records of `bytes` (ControlRecordSize), zeroed.
  Result<ControlRecord*> NewControl(size_t bytes);
  // A freed record of exactly `bytes`, zeroed, when one is left by a removed form set.
  ControlRecord* ReuseControl(size_t bytes);
  // Frees a record for reuse: its handle becomes 0 and its IFR pointers are dropped.
  Result<void> FreeControl(ControlRecord* control, size_t bytes);
  // The first record ever made: the root page's placeholder entries point at it.
  ControlRecord* FirstControl() const { return firstControl_; }

  // ---- Variables.
  uint32_t VariableCount() const { return uint32_t(variables_.size()); }
  VariableRecord* VariableAt(uint32_t index) const { return index < variables_.size() ? variables_[index] : nullptr; }
  Result<uint32_t> AppendVariable(const VariableRecord& record);

  // ---- Form sets.
  uint32_t FormSetCount() const { return uint32_t(formSets_.size()); }
  FormSetRecord* FormSetAt(uint32_t index) const { return index < formSets_.size() ? formSets_[index] : nullptr; }
  Result<uint32_t> AppendFormSet(const FormSetRecord& record);

  // ---- The question index, rebuilt after every change of the pages.
  Result<void> RebuildQuestionIndex();
  // The controls of a question of one package list, in page order.
  std::span<const QuestionEntry> Questions(efi::HiiHandle handle, efi::QuestionId questionId) const;

 private:
  struct FreeSlot {
    ControlRecord* control;
    size_t bytes;
  };

  RecordArena arena_;
  fw::PoolArray<Page*> pages_;
  fw::PoolArray<VariableRecord*> variables_;
  fw::PoolArray<FormSetRecord*> formSets_;
  fw::PoolArray<FreeSlot> freeSlots_;
  fw::PoolArray<QuestionEntry> questions_;
  ControlRecord* firstControl_ = nullptr;
};

// ---- The view ---------------------------------------------------------------------------------------

// What every reader of pages, controls, variables and form sets goes through.
class FormsView {
 public:
  // The parsed tables, or null while the setup data's own are shown.
  ParsedTables* Parsed() const { return parsed_; }
  void Show(ParsedTables* parsed) { parsed_ = parsed; }

  uint32_t PageCount() const;
  PageRecord* Page(uint32_t index) const;
  uint32_t ControlCount(uint32_t pageIndex) const;
  // The control at a position of a page; null beyond the page's controls.
  ControlRecord* Control(uint32_t pageIndex, uint32_t position) const;
  uint32_t VariableCount() const;
  VariableRecord* Variable(uint32_t index) const;
  uint32_t FormSetCount() const;
  FormSetRecord* FormSet(uint32_t index) const;

  // The first control of a question in a live page of the package list, or null.
  ControlRecord* FindQuestion(efi::HiiHandle handle, efi::QuestionId questionId) const;
  std::span<const QuestionEntry> Questions(efi::HiiHandle handle, efi::QuestionId questionId) const;

 private:
  ParsedTables* parsed_ = nullptr;
};

FormsView& Forms();

// The engine page the front end shows (the front end keeps it up to date).
uint32_t& EngineCurrentPageIndex();

}  // namespace vorn::engine
