#include "pages/bridge/special_rows.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>

#include "core/boot/boot_now.h"
#include "core/boot/option_lists.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/variables/var_cache.h"
#include "core/variables/variable_records.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/tree/page_template.h"
#include "platform/base/bytes.h"
#include "platform/base/format.h"
#include "platform/uefi/ifr.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;
using engine::SpecialKind;

// The value a list template's condition compares with.
constexpr uint16_t kListTemplate = 0xFFFF;
constexpr std::u16string_view kLanguageCodesName = u"PlatformLangCodes";

std::deque<ControlRecord>& Copies() {
  static std::deque<ControlRecord> copies;
  return copies;
}

// How many entries the list has: one for the language codes, else the first u16 of the variable
// the condition tests (none when the cache holds no such variable).
uint16_t EntryCount(uint32_t variableIndex) {
  auto record = engine::VariableRecordAt(variableIndex);
  if (!record) return 0;
  if (std::u16string_view((*record)->name) == kLanguageCodesName) return 1;
  auto value = engine::VarCacheCopyOut(variableIndex);
  if (!value || value->Size() < sizeof(uint16_t)) return 0;
  ByteReader in(Bytes(value->Data(), value->Size()));
  return in.U16().value_or(0);
}

// The one-of options a kind of list builds at run time; none for lists whose options are the IFR's.
std::vector<engine::RunTimeOption> RunTimeOptions(SpecialKind kind, const ControlRecord& control, uint16_t entry) {
  switch (kind) {
    case SpecialKind::Language: return engine::LanguageOptions(control.hiiHandle);
    case SpecialKind::BootEntry: return engine::BootOrderOptions(control.hiiHandle, entry);
    case SpecialKind::DriverOptions: return engine::DriverOrderOptions(control.hiiHandle, entry);
    default: return {};
  }
}

// A private copy of the control whose condition compares with `entry`, so that it stands for it;
// one-of copies carry their run-time options. Null when a copy cannot be made.
ControlRecord* CopyForEntry(const ControlRecord& control, const engine::SpecialMatch& match, uint16_t entry) {
  const engine::IfrOp opcode = engine::ControlOpcode(control);
  const engine::IfrOp condition = engine::ControlCondition(control);
  if (!opcode || !condition || match.comparison.Address() < condition.Address() ||
      match.comparison.Address() >= opcode.Address())
    return nullptr;
  const size_t comparisonAt = size_t(match.comparison.Address() - condition.Address());
  const size_t valueAt =
      match.comparison.Is(engine::Opcode::EqIdVal) ? offsetof(efi::ifr::EqIdVal, value) : sizeof(efi::ifr::EqIdValList);
  // The copy holds the opcode's whole scope, up to its END: the run-time options of a one-of,
  // else the scope's own opcodes.
  std::vector<uint8_t> body;
  if (opcode.OpensScope()) {
    const engine::IfrOp end = engine::AfterScope(opcode);
    if (!end || end.Address() <= opcode.Next().Address()) return nullptr;
    body.assign(opcode.Next().Address(), end.Address());
  }
  const bool oneOf = control.Type() == engine::EngineControlType::OneOf;
  if (oneOf && opcode.Next().Is(engine::Opcode::OneOfOption)) {
    const auto built = RunTimeOptions(match.record->kind, control, entry);
    if (!built.empty()) {
      auto encoded = engine::OneOfOptionsBuild(opcode.Next().Whole(), built);
      if (encoded) body = std::move(*encoded);
    }
  }
  ControlRecord& copy = Copies().emplace_back(control);
  const size_t optionRoom = (body.size() + engine::kCopiedOptionSize - 1) / engine::kCopiedOptionSize;
  auto copied = engine::ControlCopyOpcodesForOptions(uint32_t(optionRoom), copy);
  if (!copied) {
    Copies().pop_back();
    return nullptr;
  }
  uint8_t* conditionCopy = reinterpret_cast<uint8_t*>(uintptr_t(copy.condition));
  std::memcpy(conditionCopy + comparisonAt + valueAt, &entry, sizeof entry);
  if (!body.empty()) std::memcpy(*copied + opcode.Length(), body.data(), body.size());
  return &copy;
}

// The entry page (the first flagged page) of the n-th other driver's form set that hangs under
// the page of other drivers' forms.
const engine::PageRecord* OtherFormSetPage(uint16_t n) {
  const engine::FormsView& forms = engine::Forms();
  std::vector<efi::HiiHandle> seen;
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || page->hiiHandle == nullptr || (page->flags & engine::page_flag::kOtherFormSets) == 0)
      continue;
    if (std::find(seen.begin(), seen.end(), page->hiiHandle) != seen.end()) continue;
    if (seen.size() == n) return page;
    seen.push_back(page->hiiHandle);
  }
  return nullptr;
}

void SetPrompt(ControlRecord& copy, std::u16string_view text) {
  const auto languages = engine::HiiPackageLanguageList(copy.hiiHandle);
  const efi::StringId token = engine::HiiAddStringAllLanguages(copy.hiiHandle, text, languages);
  if (token == engine::kNoStringToken) return;
  copy.promptToken = token;
  // The rows read the prompt from the opcode, which is the copy's own.
  if (engine::IfrGetPromptToken(engine::ControlOpcode(copy)) != 0) {
    auto* opcode = reinterpret_cast<uint8_t*>(uintptr_t(copy.opcode));
    std::memcpy(opcode + efi::ifr::kPromptOffset, &token, sizeof token);
  }
}

// The generated prompt of a special submenu link: the boot device's name, or the other driver's
// form set whose entry page the link opens. False when the entry has nothing to show: the count
// of form sets includes the setup's own, which no row opens.
bool PrepareSpecialRow(ControlRecord& copy, SpecialKind kind, uint16_t entry) {
  if (copy.Type() == engine::EngineControlType::OneOf) {
    // "Boot Option #%d": the entry's number, counted from 1.
    const uint16_t number = entry + 1;
    if (auto prompt = engine::HiiStringGet(copy.hiiHandle, copy.promptToken))
      SetPrompt(copy, WideFormat(*prompt, number));
    return true;
  }
  if (copy.Type() != engine::EngineControlType::Submenu) return true;
  switch (kind) {
    case SpecialKind::BootEntry:
      if (auto name = engine::BootNowEntryName(entry, false)) SetPrompt(copy, *name);
      return true;
    case SpecialKind::FormSets: {
      const engine::PageRecord* page = OtherFormSetPage(entry);
      if (page == nullptr) return false;
      if (auto title = engine::HiiStringGet(page->hiiHandle, page->titleToken)) SetPrompt(copy, *title);
      copy.refPageIndex = page->pageIndex;
      return true;
    }
    default: return true;
  }
}

bool IsListTemplate(const ControlRecord& control) {
  return engine::SpecialRecordFind(control).has_value() && engine::ControlGetSpecialKind(control) == kListTemplate;
}

// The engine control a row stands for (a copy, for an expanded row); null for other nodes.
const ControlRecord* RowControl(const PageItem& row) {
  return row.descriptor != nullptr && row.descriptor->subKind == SubKind::EngineRow ? row.descriptor->EngineControl()
                                                                                    : nullptr;
}

bool IsEntryOf(const PageItem& row, const ControlRecord& control) {
  const ControlRecord* shown = RowControl(row);
  return shown != nullptr && shown->hiiHandle == control.hiiHandle && shown->questionId == control.questionId;
}

std::u16string PromptText(const PageItem& row) {
  const ControlRecord* shown = RowControl(row);
  if (shown == nullptr) return {};
  return engine::HiiStringGet(shown->hiiHandle, shown->promptToken).value_or(std::u16string());
}

// Whether the fresh rows say what the old ones said: as many, with the same prompts.
bool SameRows(const std::vector<PageItemPtr>& old, size_t from, size_t to, const std::vector<PageItemPtr>& fresh) {
  if (to - from != fresh.size()) return false;
  for (size_t i = 0; i < fresh.size(); ++i)
    if (PromptText(*old[from + i]) != PromptText(*fresh[i])) return false;
  return true;
}

// Builds the template's rows again and puts them in place of the run [at, end); the index after
// the run. `changed` is set when the rows differ from the old ones.
size_t ReplaceRun(PageItem& rows, size_t at, size_t end, ControlRecord& control, bool& changed) {
  const size_t copiesBefore = Copies().size();
  PageItem fresh;
  PageItemAddControlRows(fresh, control);
  // Only the rows made here take the table's look: the others keep theirs, amended or not.
  PageItemApplyAttributeTable(fresh, EngineRowAttributeTable());
  auto& children = rows.children;
  if (SameRows(children, at, end, fresh.children)) {
    // Unchanged: the fresh rows go, and the copies they stood on with them.
    fresh.children.clear();
    Copies().erase(Copies().begin() + ptrdiff_t(copiesBefore), Copies().end());
    return end;
  }
  changed = true;
  children.erase(children.begin() + ptrdiff_t(at), children.begin() + ptrdiff_t(end));
  for (PageItemPtr& row : fresh.children) row->parent = &rows;
  const size_t count = fresh.children.size();
  children.insert(children.begin() + ptrdiff_t(at), std::make_move_iterator(fresh.children.begin()),
                  std::make_move_iterator(fresh.children.end()));
  return at + count;
}

}  // namespace

bool PageItemSyncControls(PageItem& list, uint32_t pageIndex) {
  PageItem* rows = PageItemFindVisibleList(list);
  if (rows == nullptr) return false;
  const engine::FormsView& forms = engine::Forms();
  auto& children = rows->children;
  // The rows follow the page's controls in order, a template's entries one after another.
  size_t at = 0;
  while (at < children.size() && RowControl(*children[at]) == nullptr) ++at;  // a back row
  bool changed = false;
  for (uint32_t i = 0; i < forms.ControlCount(pageIndex); ++i) {
    ControlRecord* control = forms.Control(pageIndex, i);
    if (control == nullptr || !ControlHasRow(*control)) continue;
    if (!IsListTemplate(*control)) {
      while (at < children.size() && RowControl(*children[at]) == control) ++at;
      continue;
    }
    // The run starts at its first entry; a template that had no entries gets them here.
    for (size_t first = at; first < children.size(); ++first) {
      if (IsEntryOf(*children[first], *control)) {
        at = first;
        break;
      }
    }
    size_t end = at;
    while (end < children.size() && IsEntryOf(*children[end], *control)) ++end;
    at = ReplaceRun(*rows, at, end, *control, changed);
  }
  if (!changed) return false;
  list.RaiseUpdate(PendingUpdate::Rebuild);
  return true;
}

void PageItemAddControlRows(PageItem& list, ControlRecord& control) {
  const auto match = engine::SpecialRecordFind(control);
  if (!match || engine::ControlGetSpecialKind(control) != kListTemplate) {
    PageItemAddRow(list, control);
    return;
  }
  const uint16_t count = EntryCount(engine::ConditionQuestionVarIndex(control));
  for (uint16_t i = 0; i < count; ++i) {
    ControlRecord* copy = CopyForEntry(control, *match, i);
    if (copy == nullptr) continue;  // the list is shown without that row
    if (PrepareSpecialRow(*copy, match->record->kind, i)) PageItemAddRow(list, *copy);
  }
}

void SpecialRowCopiesRelease() { std::deque<ControlRecord>().swap(Copies()); }

}  // namespace vorn::pages
