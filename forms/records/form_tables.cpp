#include "forms/records/form_tables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/setup_data/setup_data.h"
#include "forms/ifr/ifr_op.h"

namespace vorn::engine {

Result<void> Page::Append(ControlRecord* control) {
  TRY(controls.Append(control));
  record.controlCount = uint32_t(controls.size());
  return Ok();
}

Result<void> Page::Insert(size_t position, ControlRecord* control) {
  TRY(controls.Insert(position, control));
  record.controlCount = uint32_t(controls.size());
  return Ok();
}

ParsedTables::~ParsedTables() {
  for (Page* page : pages_) delete page;
}

Result<Page*> ParsedTables::AppendPage(const PageRecord& header) {
  TRY(pages_.Reserve(pages_.size() + 1));
  auto* page = new (std::nothrow) Page;
  if (page == nullptr) return Fail(status::kOutOfResources);
  page->record = header;
  page->record.pageIndex = uint16_t(pages_.size());
  page->record.controlCount = 0;
  (void)pages_.Append(page);
  return page;
}

Result<void> ParsedTables::AdoptPage(Page* page) {
  TRY(pages_.Append(page));
  return Ok();
}

Result<ControlRecord*> ParsedTables::NewControl(size_t bytes) {
  auto* control = reinterpret_cast<ControlRecord*>(TRY(arena_.Allocate(bytes)));
  if (firstControl_ == nullptr) firstControl_ = control;
  return control;
}

ControlRecord* ParsedTables::ReuseControl(size_t bytes) {
  for (size_t i = 0; i < freeSlots_.size(); ++i) {
    if (freeSlots_[i].bytes != bytes) continue;
    ControlRecord* control = freeSlots_[i].control;
    freeSlots_.Erase(i);
    std::memset(control, 0, bytes);
    return control;
  }
  return nullptr;
}

Result<void> ParsedTables::FreeControl(ControlRecord* control, size_t bytes) {
  control->hiiHandle = nullptr;
  control->opcode = 0;
  control->condition = 0;
  // The first record stands behind the root page's placeholder entries and is never handed out.
  if (control == firstControl_) return Ok();
  return freeSlots_.Append({control, bytes});
}

Result<uint32_t> ParsedTables::AppendVariable(const VariableRecord& record) {
  TRY(variables_.Reserve(variables_.size() + 1));
  VariableRecord* copy = TRY(arena_.New<VariableRecord>());
  *copy = record;
  (void)variables_.Append(copy);
  return uint32_t(variables_.size() - 1);
}

Result<uint32_t> ParsedTables::AppendFormSet(const FormSetRecord& record) {
  TRY(formSets_.Reserve(formSets_.size() + 1));
  FormSetRecord* copy = TRY(arena_.New<FormSetRecord>());
  *copy = record;
  (void)formSets_.Append(copy);
  return uint32_t(formSets_.size() - 1);
}

namespace {

bool EntryBefore(const QuestionEntry& a, const QuestionEntry& b) {
  if (a.handle != b.handle) return uintptr_t(a.handle) < uintptr_t(b.handle);
  if (a.questionId != b.questionId) return a.questionId < b.questionId;
  if (a.pageIndex != b.pageIndex) return a.pageIndex < b.pageIndex;
  return a.position < b.position;
}

}  // namespace

Result<void> ParsedTables::RebuildQuestionIndex() {
  questions_.Truncate(0);
  for (Page* page : pages_) {
    if (!PageIsLive(page->record)) continue;
    for (uint32_t position = 0; position < page->controls.size(); ++position) {
      ControlRecord* control = page->controls[position];
      if (control->hiiHandle == nullptr ||
          !(control->opcode != 0 && IsQuestion(IfrOp::FromAddress(control->opcode).Code())))
        continue;
      TRY(questions_.Append({control->hiiHandle, control->questionId, page->record.pageIndex, position, control}));
    }
  }
  std::sort(questions_.begin(), questions_.end(), EntryBefore);
  return Ok();
}

std::span<const QuestionEntry> ParsedTables::Questions(efi::HiiHandle handle, efi::QuestionId questionId) const {
  const QuestionEntry key{handle, questionId, 0, 0, nullptr};
  auto [first, last] =
      std::equal_range(questions_.begin(), questions_.end(), key, [](const QuestionEntry& a, const QuestionEntry& b) {
        if (a.handle != b.handle) return uintptr_t(a.handle) < uintptr_t(b.handle);
        return a.questionId < b.questionId;
      });
  return {first, size_t(last - first)};
}

// ---- The view -------------------------------------------------------------------------------------------

namespace {

const EngineTables* SetupTables() {
  const SetupData& data = EngineSetupData();
  return data.Ready() ? &data.Current() : nullptr;
}

}  // namespace

uint32_t FormsView::PageCount() const {
  if (parsed_ != nullptr) return parsed_->PageCount();
  const EngineTables* own = SetupTables();
  return own != nullptr ? own->pages.Count() : 0;
}

PageRecord* FormsView::Page(uint32_t index) const {
  if (parsed_ != nullptr) {
    engine::Page* page = parsed_->PageAt(index);
    return page != nullptr ? &page->record : nullptr;
  }
  const EngineTables* own = SetupTables();
  return own != nullptr ? own->pages.At<PageRecord>(index) : nullptr;
}

uint32_t FormsView::ControlCount(uint32_t pageIndex) const {
  const PageRecord* page = Page(pageIndex);
  return page != nullptr ? page->controlCount : 0;
}

ControlRecord* FormsView::Control(uint32_t pageIndex, uint32_t position) const {
  if (parsed_ != nullptr) {
    engine::Page* page = parsed_->PageAt(pageIndex);
    return page != nullptr && position < page->controls.size() ? page->controls[position] : nullptr;
  }
  const EngineTables* own = SetupTables();
  PageRecord* page = own != nullptr ? own->pages.At<PageRecord>(pageIndex) : nullptr;
  if (page == nullptr || position >= page->controlCount) return nullptr;
  return reinterpret_cast<ControlRecord*>(own->controlBase + page->ControlOffsets()[position]);
}

uint32_t FormsView::VariableCount() const {
  if (parsed_ != nullptr) return parsed_->VariableCount();
  const EngineTables* own = SetupTables();
  return own != nullptr ? own->variables.Count() : 0;
}

VariableRecord* FormsView::Variable(uint32_t index) const {
  if (parsed_ != nullptr) return parsed_->VariableAt(index);
  const EngineTables* own = SetupTables();
  return own != nullptr ? own->variables.At<VariableRecord>(index) : nullptr;
}

uint32_t FormsView::FormSetCount() const {
  if (parsed_ != nullptr) return parsed_->FormSetCount();
  const EngineTables* own = SetupTables();
  return own != nullptr ? own->formSets.Count() : 0;
}

FormSetRecord* FormsView::FormSet(uint32_t index) const {
  if (parsed_ != nullptr) return parsed_->FormSetAt(index);
  const EngineTables* own = SetupTables();
  return own != nullptr ? own->formSets.At<FormSetRecord>(index) : nullptr;
}

std::span<const QuestionEntry> FormsView::Questions(efi::HiiHandle handle, efi::QuestionId questionId) const {
  if (parsed_ == nullptr) return {};
  return parsed_->Questions(handle, questionId);
}

ControlRecord* FormsView::FindQuestion(efi::HiiHandle handle, efi::QuestionId questionId) const {
  const auto found = Questions(handle, questionId);
  return found.empty() ? nullptr : found.front().control;
}

FormsView& Forms() {
  static FormsView view;
  return view;
}

uint32_t& EngineCurrentPageIndex() {
  static uint32_t index = 0;
  return index;
}

}  // namespace vorn::engine
