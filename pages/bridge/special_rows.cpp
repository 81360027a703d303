#include "pages/bridge/special_rows.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>

#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/boot/legacy_order_parts.h"
#include "core/boot/option_lists.h"
#include "core/hii/hii_strings.h"
#include "core/hii/languages.h"
#include "core/passwords/drive_security.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/variable_records.h"
#include "forms/health/driver_health.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/option_controls.h"
#include "forms/values/question_values.h"
#include "pages/bridge/engine_rows.h"
#include "pages/tree/page_template.h"
#include "platform/base/bytes.h"
#include "platform/base/format.h"
#include "platform/uefi/ifr.h"
#include "resources/string_tokens.h"

namespace vorn::pages {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;
using engine::SetupVariable;
using engine::SpecialKind;

// The value a list template's condition compares with.
constexpr uint16_t kListTemplate = 0xFFFF;
constexpr std::u16string_view kLanguageCodesName = u"PlatformLangCodes";
// The question id a driver is told a list of its is being built under.
constexpr efi::QuestionId kListBuildQuestion = 0xFFFE;
// Each entry of a priority list edits its own u16 slot of the order.
constexpr uint16_t kOrderSlotSize = sizeof(uint16_t);

constexpr uint32_t kBootOptionCount = engine::Index(SetupVariable::BootOptionCount);
constexpr uint32_t kBootNowCount = engine::Index(SetupVariable::BootNowCount);
constexpr uint32_t kDriverOptionCount = engine::Index(SetupVariable::DriverOptionCount);
constexpr uint32_t kEntryList = engine::Index(SetupVariable::EntryList);
constexpr uint32_t kBootOrder = engine::Index(SetupVariable::BootOrder);
constexpr uint32_t kDriverOrder = engine::Index(SetupVariable::DriverOrder);

// A row's private copy of a list template, and the template it was made from (a copy may move to
// another package, so it is known by its template rather than by its handle).
struct EntryCopy {
  ControlRecord record;
  const ControlRecord* from;
};

std::deque<EntryCopy>& Copies() {
  static std::deque<EntryCopy> copies;
  return copies;
}

const ControlRecord* TemplateOf(const ControlRecord* shown) {
  for (const EntryCopy& copy : Copies())
    if (&copy.record == shown) return copy.from;
  return shown;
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

// Where one entry of a list stands: its position among all entries, and the value its copy's
// condition names (the position among the shown entries, for the priority rows).
struct Entry {
  uint16_t index;
  uint16_t special;
};

// Controls of these types keep the entries of hidden options (the count's own questions).
bool KeepsHiddenEntries(EngineControlType type) {
  constexpr uint16_t kCountKeepingTypes[] = {uint16_t(EngineControlType::InconsistentIf),
                                             uint16_t(EngineControlType::Checkbox), 24, 25};
  return std::find(std::begin(kCountKeepingTypes), std::end(kCountKeepingTypes), uint16_t(type)) !=
         std::end(kCountKeepingTypes);
}

// Whether entry i of a list counted by `variable` stands for a hidden option: the i-th boot or
// driver option of the table, or the option of the i-th boot-now entry.
bool EntryIsHidden(uint32_t variable, uint16_t i) {
  const auto& tables = engine::EngineBootOptions();
  if (variable == kDriverOptionCount) return i < tables.driver.size() && tables.driver[i].IsHidden();
  if (variable == kBootNowCount) {
    const auto entry = engine::BootNowEntryFind(i, false);
    return entry && entry->option->IsHidden();
  }
  return i < tables.boot.size() && tables.boot[i].IsHidden();
}

// The ONE_OF's storage offset: each entry edits the slot its condition names, wherever the
// builder of its options moved the list (a legacy group's place in "LegacyDevOrder").
void SetEntryOffset(ControlRecord& copy, uint16_t templateOffset, uint16_t special) {
  auto* opcode = reinterpret_cast<uint8_t*>(uintptr_t(copy.opcode));
  uint16_t offset;
  std::memcpy(&offset, opcode + efi::ifr::kVarStoreInfoOffset, sizeof offset);
  offset = uint16_t(offset - templateOffset + kOrderSlotSize * special);
  std::memcpy(opcode + efi::ifr::kVarStoreInfoOffset, &offset, sizeof offset);
}

// The one-of options a kind of list builds at run time into the copy's opcodes: false when the
// kind has none (its options are the IFR's) or they cannot be built.
bool RunTimeOptionsBuild(SpecialKind kind, ControlRecord& copy, uint16_t slot) {
  switch (kind) {
    case SpecialKind::BootEntry:
      return copy.variableIndex == kBootOrder && engine::BootOrderOptionsBuild(copy, slot).ok();
    case SpecialKind::DriverOptions:
      return copy.variableIndex == kDriverOrder && engine::DriverOrderOptionsBuild(copy, slot).ok();
    case SpecialKind::LegacyGroup: return engine::LegacyDeviceOptionsBuild(copy, slot).ok();
    case SpecialKind::Language: {
      // The languages stay in the question's own package, where its driver and prompt are.
      const engine::IfrOp opcode = engine::ControlOpcode(copy);
      const auto options = engine::LanguageOptions(copy.hiiHandle);
      if (options.empty()) return false;
      auto encoded = engine::OneOfOptionsBuild(opcode.Next().Whole(), options);
      if (!encoded) return false;
      const uint32_t room = uint32_t((encoded->size() + engine::kCopiedOptionSize - 1) / engine::kCopiedOptionSize);
      auto copied = engine::ControlCopyOpcodesForOptions(room, copy);
      if (!copied) return false;
      std::memcpy(*copied + opcode.Length(), encoded->data(), encoded->size());
      return true;
    }
    default: return false;
  }
}

// The copy's opcodes with the template's whole scope behind the opcode, up to its END.
bool ScopeCopy(ControlRecord& copy) {
  const engine::IfrOp opcode = engine::ControlOpcode(copy);
  std::vector<uint8_t> body;
  if (opcode.OpensScope()) {
    const engine::IfrOp end = engine::AfterScope(opcode);
    if (!end || end.Address() <= opcode.Next().Address()) return false;
    body.assign(opcode.Next().Address(), end.Address());
  }
  const size_t optionRoom = (body.size() + engine::kCopiedOptionSize - 1) / engine::kCopiedOptionSize;
  auto copied = engine::ControlCopyOpcodesForOptions(uint32_t(optionRoom), copy);
  if (!copied) return false;
  if (!body.empty()) std::memcpy(*copied + opcode.Length(), body.data(), body.size());
  return true;
}

// A private copy of the control whose condition compares with the entry's value, so that it
// stands for that entry; a one-of copy edits the entry's own slot, with the run-time options of
// its kind. Null when a copy cannot be made.
ControlRecord* CopyForEntry(const ControlRecord& control, const engine::SpecialMatch& match, Entry entry) {
  const engine::IfrOp opcode = engine::ControlOpcode(control);
  const engine::IfrOp condition = engine::ControlCondition(control);
  if (!opcode || !condition || match.comparison.Address() < condition.Address() ||
      match.comparison.Address() >= opcode.Address())
    return nullptr;
  const size_t comparisonAt = size_t(match.comparison.Address() - condition.Address());
  const size_t valueAt =
      match.comparison.Is(engine::Opcode::EqIdVal) ? offsetof(efi::ifr::EqIdVal, value) : sizeof(efi::ifr::EqIdValList);
  ControlRecord& copy = Copies().emplace_back(EntryCopy{control, &control}).record;
  const bool oneOf = control.Type() == EngineControlType::OneOf;
  const bool built = oneOf && opcode.Next().Is(engine::Opcode::OneOfOption) &&
                     RunTimeOptionsBuild(match.record->kind, copy, entry.special);
  if (!built && !ScopeCopy(copy)) {
    Copies().pop_back();
    return nullptr;
  }
  uint8_t* conditionCopy = reinterpret_cast<uint8_t*>(uintptr_t(copy.condition));
  std::memcpy(conditionCopy + comparisonAt + valueAt, &entry.special, sizeof entry.special);
  if (oneOf) SetEntryOffset(copy, opcode.Read<uint16_t>(efi::ifr::kVarStoreInfoOffset), entry.special);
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

// The rows read prompt and help from the opcode, which is the copy's own: a token is set in both.
enum class RowText : uint8_t { Prompt, Help };
void SetTextToken(ControlRecord& copy, RowText which, efi::StringId token) {
  (which == RowText::Prompt ? copy.promptToken : copy.helpToken) = token;
  if (engine::IfrGetPromptToken(engine::ControlOpcode(copy)) != 0) {
    auto* opcode = reinterpret_cast<uint8_t*>(uintptr_t(copy.opcode));
    const size_t at = which == RowText::Prompt ? efi::ifr::kPromptOffset : efi::ifr::kHelpOffset;
    std::memcpy(opcode + at, &token, sizeof token);
  }
}
void SetPromptToken(ControlRecord& copy, efi::StringId token) { SetTextToken(copy, RowText::Prompt, token); }

// A new string of the copy's package with the text.
void SetText(ControlRecord& copy, RowText which, std::u16string_view text) {
  const auto languages = engine::HiiPackageLanguageList(copy.hiiHandle);
  const efi::StringId token = engine::HiiAddStringAllLanguages(copy.hiiHandle, text, languages);
  if (token != engine::kNoStringToken) SetTextToken(copy, which, token);
}
void SetPrompt(ControlRecord& copy, std::u16string_view text) { SetText(copy, RowText::Prompt, text); }

void SetPromptFromEngine(ControlRecord& copy, efi::StringId token) {
  if (token == 0) return;
  if (auto text = engine::HiiStringGet(engine::EnginePackage(), token)) SetPrompt(copy, *text);
}

// Entry n of the entry list (setup variable 4): {u16 count, then u64 HII handle, u16 prompt
// token, u16 value an entry}.
struct ListedEntry {
  efi::HiiHandle handle;
  efi::StringId prompt;
};
std::optional<ListedEntry> EntryListAt(uint16_t n) {
  constexpr size_t kCountSize = sizeof(uint16_t);
  constexpr size_t kEntrySize = sizeof(uint64_t) + 2 * sizeof(uint16_t);
  auto value = engine::VarCacheCopyOut(kEntryList);
  if (!value) return std::nullopt;
  ByteReader in(Bytes(value->Data(), value->Size()));
  if (!in.Seek(kCountSize + kEntrySize * size_t{n})) return std::nullopt;
  const auto handle = in.U64();
  const auto prompt = in.U16();
  if (!handle || !prompt) return std::nullopt;
  return ListedEntry{reinterpret_cast<efi::HiiHandle>(uintptr_t(*handle)), *prompt};
}

// The title of the n-th legacy group's page, by the BBS device type of its option.
efi::StringId LegacyGroupTitle(uint16_t n) {
  constexpr uint16_t kFloppy = 1, kHardDisk = 2, kOptical = 3, kPcmcia = 4, kUsb = 5, kNetwork = 6, kBev = 128;
  uint16_t seen = 0;
  for (const auto& option : engine::EngineBootOptions().boot) {
    if (option.IsHidden() || !option.IsBbs() || seen++ != n) continue;
    switch (engine::BbsDeviceTypeOf(option).value_or(0)) {
      case kFloppy: return strings::kBbsFloppyPriorities;
      case kHardDisk:
        return option.description == u"USB" ? strings::kBbsUsbPriorities : strings::kBbsHardDrivePriorities;
      case kOptical: return strings::kBbsOpticalPriorities;
      case kPcmcia: return strings::kBbsPcmciaPriorities;
      case kUsb: return strings::kBbsUsbPriorities;
      case kNetwork: return strings::kBbsNetworkPriorities;
      case kBev: return strings::kBbsBevPriorities;
      default: return strings::kBbsUnknownPriorities;
    }
  }
  return 0;
}

// The generated prompt of a special row: "Boot Option #%d" numbered among the shown entries, the
// boot device's name, the entry list's prompt, the legacy group's title, the drive's name, the
// other driver's form set whose entry page the link opens, the driver's or controller's health.
// False when the entry has nothing to show: the count of form sets includes the setup's own,
// which no row opens.
bool PrepareSpecialRow(ControlRecord& copy, SpecialKind kind, Entry entry) {
  if (copy.Type() == EngineControlType::OneOf) {
    const uint16_t number = entry.special + 1;
    if (auto prompt = engine::HiiStringGet(copy.hiiHandle, copy.promptToken))
      SetPrompt(copy, WideFormat(*prompt, number));
    return true;
  }
  if (copy.Type() != EngineControlType::Submenu) return true;
  const uint16_t n = entry.index;
  switch (kind) {
    case SpecialKind::BootEntry:
      if (auto name = engine::BootNowEntryName(n, false)) SetPrompt(copy, *name);
      return true;
    case SpecialKind::DriverCallback:
      if (auto listed = EntryListAt(n)) {
        copy.hiiHandle = listed->handle;
        SetPromptToken(copy, listed->prompt);
      }
      return true;
    case SpecialKind::LegacyGroup: SetPromptFromEngine(copy, LegacyGroupTitle(n)); return true;
    case SpecialKind::DrivePassword: SetPromptFromEngine(copy, engine::HddSecSelectDrive(n)); return true;
    case SpecialKind::FormSets: {
      const engine::PageRecord* page = OtherFormSetPage(n);
      if (page == nullptr) return false;
      // The form set's own title and help, as its driver wrote them.
      const auto tokens = engine::FormSetTokensByHandle(page->hiiHandle);
      const efi::StringId titleToken = tokens ? tokens->title : page->titleToken;
      if (auto title = engine::HiiStringGet(page->hiiHandle, titleToken)) SetPrompt(copy, *title);
      if (tokens)
        if (auto help = engine::HiiStringGet(page->hiiHandle, tokens->help)) SetText(copy, RowText::Help, *help);
      copy.refPageIndex = page->pageIndex;
      return true;
    }
    case SpecialKind::DriverHealthControllers:
      if (auto text = engine::DriverHealthDriverText(n)) SetPrompt(copy, *text);
      return true;
    case SpecialKind::DriverHealthAction: {
      auto& controllers = engine::EngineDriverHealth().controllers;
      if (n < controllers.size())
        if (auto text = engine::DriverHealthControllerText(controllers[n])) SetPrompt(copy, *text);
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
  const ControlRecord* shown = TemplateOf(RowControl(row));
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
  const engine::SpecialControlRecord& record = *match->record;
  if ((record.flags & engine::special_flag::kNotifyListBuild) != 0)
    static_cast<void>(
        engine::DriverCallbackChanged(control.hiiHandle, kListBuildQuestion, reinterpret_cast<uintptr_t>(&record)));
  uint32_t variable = 0;
  static_cast<void>(engine::ConditionVariableFind(control, variable));
  if (variable == kEntryList) engine::VarCacheRefreshIndex(kEntryList);
  const uint16_t count = EntryCount(variable);

  const bool oneOf = control.Type() == EngineControlType::OneOf;
  const bool bootList = variable == kBootOptionCount || variable == kBootNowCount;
  const bool optionList = bootList || variable == kDriverOptionCount;
  // The priority rows are numbered among the shown entries, so hidden options leave no gap.
  const bool countsShown = oneOf && (variable == kBootOptionCount || variable == kDriverOptionCount);
  uint16_t skipped = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (control.opcode == 0 || control.condition == 0) continue;
    if (bootList && !oneOf && engine::BootNowEntryIsDisabled(i, false, engine::DisabledMode::ActiveBit)) continue;
    if (optionList && !KeepsHiddenEntries(control.Type()) && EntryIsHidden(variable, i)) {
      ++skipped;
      continue;
    }
    const Entry entry{i, countsShown ? uint16_t(i - skipped) : i};
    ControlRecord* copy = CopyForEntry(control, *match, entry);
    if (copy == nullptr) continue;  // the list is shown without that row
    if (PrepareSpecialRow(*copy, record.kind, entry)) PageItemAddRow(list, *copy);
  }
}

void SpecialRowCopiesRelease() { std::deque<EntryCopy>().swap(Copies()); }

}  // namespace vorn::pages
