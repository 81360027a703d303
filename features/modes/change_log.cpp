#include "features/modes/change_log.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/boot/boot_options.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/trace/trace.h"
#include "core/util/text.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "features/dialogs/dialog_fit.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/exit/exit_actions.h"
#include "forms/logic/condition_state.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/question_values.h"
#include "pages/events/event_roles.h"
#include "pages/front/gui_state.h"
#include "pages/hotkeys/save_settings.h"
#include "pages/tree/page_walks.h"
#include "platform/base/format.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/ifr.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

using engine::ControlRecord;
using engine::EngineControlType;

constexpr std::u16string_view kLogName = u"BiosEventLog";
constexpr const efi::Guid& kLogGuid = efi::kSetupRecordsVariableGuid;
constexpr uint32_t kLogAttributes = efi::variable_attribute::kNonVolatile |
                                    efi::variable_attribute::kBootServiceAccess |
                                    efi::variable_attribute::kRuntimeAccess;
// The operating system can write the log too: a value beyond this is not read.
constexpr size_t kLargestLog = 64 * 1024;

constexpr const efi::Guid& kSetupFormSet = efi::kBoardFormSetGuid;
constexpr efi::Guid kSecondFormSet = {0xB04535E3, 0x3004, 0x4946, {0x9E, 0xB7, 0x14, 0x94, 0x28, 0x98, 0x30, 0x53}};
constexpr uint32_t kPageFlagNotCompared = 0x20;
constexpr uint16_t kAlwaysComparedForm = 0x7000;
// Forms whose questions are the overclocking profile's own business.
constexpr uint16_t kExcludedForms[] = {10005, 10022, 10023, 10024, 10025, 10026, 10027,
                                       10039, 10074, 10075, 10251, 10267, 10480};

// ---- What is compared -------------------------------------------------------------------------

struct Snapshot {
  engine::VarCacheArray values;
  bool taken = false;
};
Snapshot& Taken() {
  static Snapshot& snapshot = *new Snapshot;  // lives as long as the driver
  return snapshot;
}

std::vector<uint8_t>& PendingLog() {
  static std::vector<uint8_t>& pending = *new std::vector<uint8_t>;
  return pending;
}
bool& LogHasEntries() {
  static bool has = true;
  return has;
}

bool FormExcluded(uint16_t formId) {
  return std::find(std::begin(kExcludedForms), std::end(kExcludedForms), formId) != std::end(kExcludedForms);
}

bool PageCompared(const engine::PageRecord& page) {
  if (page.hiiHandle == nullptr || page.formId == 0) return false;
  if ((page.flags & kPageFlagNotCompared) != 0 && page.formId != kAlwaysComparedForm) return false;
  if (FormExcluded(page.formId)) return false;
  const engine::FormSetRecord* set = engine::Forms().FormSet(page.formSetIndex);
  return set != nullptr && (set->guid == kSetupFormSet || set->guid == kSecondFormSet);
}

bool ControlCompared(const ControlRecord& control) {
  switch (control.Type()) {
    case EngineControlType::OneOf:
    case EngineControlType::Checkbox:
    case EngineControlType::Numeric:
    case EngineControlType::String: break;
    default: return false;
  }
  if (engine::ControlGetSpecialKind(control) != engine::kNotSpecial) return false;
  if (control.condition == 0) return true;
  const engine::ConditionState state = engine::ControlGetConditionState(control);
  return state == engine::ConditionState::Normal || state == engine::ConditionState::GrayedOut;
}

struct Location {
  uint32_t index;
  uint32_t offset;
  uint16_t width;
};
Location LocationOf(const ControlRecord& control) {
  return {control.variableIndex, engine::IfrGetVarOffset(control),
          engine::IfrGetStorageWidth(engine::ControlOpcode(control))};
}

// The values a question had when setup started, or has now.
enum class Values { Snapshot, Working };

void ReadValue(const Location& at, Values from, MutableBytes into) {
  if (from == Values::Working) {
    (void)engine::VarCacheGetValue(at.index, at.offset, into);
    return;
  }
  if (Taken().taken) (void)engine::VarBufferRead(Taken().values, at.index, at.offset, into);
}

uint64_t NumberIn(const Location& at, Values from) {
  uint64_t value = 0;
  const size_t width = std::min<size_t>(at.width, sizeof value);
  ReadValue(at, from, MutableBytes(reinterpret_cast<uint8_t*>(&value), width));
  return value;
}

std::u16string TextOf(std::span<const uint8_t> bytes) {
  std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

std::u16string StringIn(const Location& at, Values from) {
  std::vector<uint8_t> buffer(size_t(at.width / 2) * 2 + 2, 0);
  ReadValue(at, from, MutableBytes(buffer.data(), buffer.size() - 2));
  return TextOf(buffer);
}

size_t OptionIndex(const engine::OptionList& options, uint64_t value) {
  for (size_t i = 0; i < options.Count(); ++i)
    if (options.values[i] == value) return i;
  return 0;
}

std::u16string NumberText(const ControlRecord& control, uint64_t value) {
  const engine::IfrOp op = engine::ControlOpcode(control);
  const uint8_t display =
      op ? op.Read<uint8_t>(efi::ifr::kNumericFlagsOffset) & efi::ifr::numeric_flag::kDisplayMask : 0;
  return display == efi::ifr::numeric_flag::kDisplayHex ? WideFormat(u"0x%X", value) : WideFormat(u"%d", value);
}

std::u16string TrimLeft(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  return first == std::u16string::npos ? std::u16string() : text.substr(first);
}

// A listed question's value as text; nothing when its options cannot be read.
std::optional<std::u16string> ValueText(const ControlRecord& control, Values from) {
  const Location at = LocationOf(control);
  switch (control.Type()) {
    case EngineControlType::OneOf:
    case EngineControlType::Checkbox: {
      auto options = engine::IfrGetOptionList(control);
      if (!options || options->Count() == 0) return std::nullopt;
      const efi::HiiHandle strings = options->stringsHandle != nullptr ? options->stringsHandle : control.hiiHandle;
      const size_t chosen = OptionIndex(*options, NumberIn(at, from));
      return engine::HiiStringGet(strings, options->strings[chosen]).value_or(std::u16string());
    }
    case EngineControlType::Numeric: return NumberText(control, NumberIn(at, from));
    case EngineControlType::String: return StringIn(at, from);
    default: return std::nullopt;
  }
}

// The old and new texts of a compared question; nothing when they agree.
std::optional<std::pair<std::u16string, std::u16string>> Change(const ControlRecord& control) {
  auto before = ValueText(control, Values::Snapshot);
  auto after = ValueText(control, Values::Working);
  if (!before || !after || *before == *after) return std::nullopt;
  return std::pair{std::move(*before), std::move(*after)};
}

std::u16string PromptOf(const ControlRecord& control) {
  return TrimLeft(engine::HiiStringGet(control.hiiHandle, control.promptToken).value_or(std::u16string()));
}

std::u16string Line(const ControlRecord& control, const std::u16string& before, const std::u16string& after) {
  const std::u16string prompt = PromptOf(control);
  std::u16string line =
      WideFormat(u"%s [%s]->[%s]", prompt, engine::StripColorEscapes(before), engine::StripColorEscapes(after));
  if (line.size() > kLogLineLength) line.resize(kLogLineLength);
  return line;
}

// ---- The priority lists ---------------------------------------------------------------------------
// A boot or driver priority list is one row an order slot, each on a copy of one template question
// that the compared questions leave out; its changes are listed slot by slot, by the options' names.

constexpr uint16_t kListTemplate = 0xFFFF;

std::vector<uint16_t> OrderIn(uint32_t index, Values from) {
  auto working = engine::VarCacheCopyOut(index);
  if (!working) return {};
  std::vector<uint16_t> order(working->Size() / sizeof(uint16_t));
  const Location at{index, 0, uint16_t(order.size() * sizeof(uint16_t))};
  ReadValue(at, from, MutableBytes(reinterpret_cast<uint8_t*>(order.data()), at.width));
  return order;
}

std::u16string OptionName(bool boot, uint16_t number) {
  const engine::BootOptionTables& tables = engine::EngineBootOptions();
  if (number == (boot ? tables.bootPlaceholder : tables.driverPlaceholder))
    return engine::HiiStringGet(engine::EnginePackage(), strings::kDisabled).value_or(u"");
  const engine::BootOptionRecord* option = boot ? engine::BootOptionFind(number) : engine::DriverOptionFind(number);
  if (option == nullptr) return WideFormat(u"%04X", unsigned(number));
  // A disk's size label ends in a blank, which the brackets would show.
  const size_t last = option->description.find_last_not_of(u' ');
  return last == std::u16string::npos ? std::u16string() : option->description.substr(0, last + 1);
}

void OrderChanges(const ControlRecord& control, std::vector<std::u16string>& lines) {
  if (control.Type() != EngineControlType::OneOf || engine::ControlGetSpecialKind(control) != kListTemplate) return;
  const bool boot = control.variableIndex == engine::Index(engine::SetupVariable::BootOrder);
  if (!boot && control.variableIndex != engine::Index(engine::SetupVariable::DriverOrder)) return;
  if (!Taken().taken) return;
  const auto prompt = engine::HiiStringGet(control.hiiHandle, control.promptToken);
  if (!prompt) return;
  const std::vector<uint16_t> before = OrderIn(control.variableIndex, Values::Snapshot);
  const std::vector<uint16_t> after = OrderIn(control.variableIndex, Values::Working);
  for (size_t slot = 0; slot < std::min(before.size(), after.size()); ++slot) {
    if (before[slot] == after[slot]) continue;
    std::u16string line = WideFormat(u"%s [%s]->[%s]", TrimLeft(WideFormat(*prompt, unsigned(slot + 1))),
                                     OptionName(boot, before[slot]), OptionName(boot, after[slot]));
    if (line.size() > kLogLineLength) line.resize(kLogLineLength);
    lines.push_back(std::move(line));
  }
}

void AppendText(std::vector<uint8_t>& out, std::u16string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  out.insert(out.end(), bytes, bytes + text.size() * sizeof(char16_t));
  out.insert(out.end(), sizeof(char16_t), 0);
}

// ---- The two dialogs ----------------------------------------------------------------------------

constexpr SubKind kTextRole{0x10030};
constexpr SubKind kListRole = pages::role::kDialogList;
constexpr int32_t kListHeight = 240;

void BackToMain(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus);
}

enum Node : NodeId {
  kRootNode = 40970,
  kBackdropNode,
  kPanelNode,
  kBodyNode,
  kTitleNode,
  kSeparatorNode,
  kTextNode,
  kListNode,
  kOkNode,
  kCancelNode,
};

// What both dialogs show: a title, a line of text and the list of changes the handler fills.
constexpr std::array<TemplateEntry, 8> LogBody(efi::StringId title, efi::StringId text, ElementHandler fill) {
  return {{
      FocusRoot(40960, kRootNode),
      Picture(40961, 40960, kBackdropNode),
      Picture(40962, 40960, kPanelNode),
      Row(40963, 40960, kBodyNode),
      Text(40964, 40963, kTitleNode, title),
      Text(40966, 40963, kTextNode, text),
      Separator(40965, 40963, kSeparatorNode),
      List(40967, 40963, kListNode, fill),
  }};
}
constexpr auto kSummary = Join(LogBody(strings::kSaveAndReset, strings::kSaveAndResetQuestion, ChangeLogFillSummary),
                               std::array{Pressable(40968, 40960, kOkNode, strings::kButtonOk, ChangeLogSaveAndExit),
                                          Pressable(40969, 40960, kCancelNode, strings::kButtonCancel, BackToMain)});
constexpr auto kViewer = Join(LogBody(strings::kLastModifiedTitle, strings::kLastModifiedText, ChangeLogFillViewer),
                              std::array{Pressable(40968, 40960, kCancelNode, strings::kButtonCancel, BackToMain)});
constexpr pages::ElementRole kRoles[] = {
    {40964, kTextRole},
    {40966, kTextRole},
    {40967, kListRole, pages::CallbackWord::Choice},
    {40968, pages::role::kButton},
    {40969, pages::role::kButton},
};

constexpr auto kLook = Join(Box(kRootNode, 0, 0, 1024, 786), Box(kBackdropNode, 0, 0, 1024, 768),
                            std::array<AttributeEntry, 2>{{{kBackdropNode, Attr::BackgroundColour, kBlack},
                                                           {kBackdropNode, Attr::Alpha, kBackdropAlpha}}},
                            Box(kPanelNode, 0, 229, 1024, 410),
                            std::array<AttributeEntry, 1>{{{kPanelNode, Attr::BackgroundColour, kPanelColour}}},
                            Box(kBodyNode, 256, 239, 512, 360), Place(kTitleNode, 0, 0, 512), WhiteText(kTitleNode, 18),
                            Place(kTextNode, 0, 0, 512), WhiteText(kTextNode, 14),
                            std::array<AttributeEntry, 3>{{{kSeparatorNode, Attr::Width, 512},
                                                           {kSeparatorNode, Attr::Height, 10},
                                                           {kSeparatorNode, Attr::TextColour, 0xFF777777}}},
                            Box(kListNode, 0, 0, 512, kListHeight), DialogListStyle(kListNode, kListHeight),
                            Box(kOkNode, 498, 594, 130, 35), ButtonStyle(kOkNode), Box(kCancelNode, 638, 594, 130, 35),
                            ButtonStyle(kCancelNode));

struct LogDialogs {
  DialogTree summary;
  DialogTree viewer;
};
LogDialogs& Dialogs() {
  static LogDialogs& dialogs = *new LogDialogs;  // released by the front end, never at exit
  return dialogs;
}

constexpr ListDialogNodes kListNodes = {
    .list = kListNode, .listHeight = kListHeight, .shorten = {kPanelNode, kBodyNode}, .raise = {kOkNode, kCancelNode}};

bool Build(DialogTree& tree, std::span<const TemplateEntry> entries) {
  if (!tree.Build({.entries = entries, .attributes = kLook, .roles = kRoles})) return false;
  PageItem& root = *tree.Root();
  root.wantsCallback = true;
  pages::PageItemWalk(root, [](PageItem& node) {
    if (node.nodeKind != NodeKind::ListBox) return;
    node.wantsCallback = true;
    node.valueKind = pages::ValueKind::Options;
    node.descriptor->payload->extra = pages::OptionListPayload{};
  });
  return true;
}

void GiveLines(ItemDescriptor& descriptor, std::vector<std::u16string> lines) {
  if (descriptor.payload == nullptr) return;
  auto* list = descriptor.payload->As<pages::OptionListPayload>();
  if (list == nullptr) return;
  if (lines.empty())
    lines.push_back(engine::HiiStringGet(engine::EnginePackage(), strings::kNoChangesMade).value_or(u""));
  if (lines.size() > kLogLineCount) lines.resize(kLogLineCount);
  list->optionTexts = std::move(lines);
  list->currentIndex = 0;
}

bool IsFillRequest(const PageEvent& event) {
  const uint64_t* index = std::get_if<uint64_t>(&event.value);
  return index != nullptr && *index == ~uint64_t{0};
}

}  // namespace

void ChangeLogTakeSnapshot() {
  Snapshot& snapshot = Taken();
  if (snapshot.taken) return;
  engine::VarCacheArray& working = engine::EngineVariables().working;
  auto copy = engine::VarCacheArray::Create(working.Count());
  if (!copy) return;
  for (uint32_t i = 0; i < working.Count(); ++i) {
    const engine::VarCacheEntry* entry = working.At(i);
    if (entry == nullptr || !entry->HasData()) continue;
    if (auto value = entry->Clone()) *copy->At(i) = std::move(*value);
  }
  snapshot.values = std::move(*copy);
  snapshot.taken = true;
}

std::vector<std::u16string> ChangeLogDiff() {
  std::vector<std::u16string> lines;
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const engine::PageRecord* page = forms.Page(p);
    if (page == nullptr || !PageCompared(*page)) continue;
    for (uint32_t c = 0; c < forms.ControlCount(p); ++c) {
      const ControlRecord* control = forms.Control(p, c);
      if (control != nullptr) OrderChanges(*control, lines);
      if (control == nullptr || !ControlCompared(*control)) continue;
      const auto change = Change(*control);
      if (!change) continue;
      std::u16string line = Line(*control, change->first, change->second);
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
    }
  }
  return lines;
}

void ChangeLogFillSummary(ItemDescriptor& descriptor, const PageEvent& event) {
  if (!IsFillRequest(event)) return;
  std::vector<std::u16string> lines = ChangeLogDiff();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: save summary of %u changes\n",
                            unsigned(lines.size()));
  std::vector<uint8_t>& pending = PendingLog();
  if (lines.empty()) {
    LogHasEntries() = false;
  } else {
    // Each fill replaces what an earlier fill collected: the log holds one block, this save's.
    pending.clear();
    LogHasEntries() = true;
    AppendText(pending, ChangeLogTimeStamp());
    for (const std::u16string& line : lines) AppendText(pending, line);
  }
  GiveLines(descriptor, std::move(lines));
}

void ChangeLogFillViewer(ItemDescriptor& descriptor, const PageEvent& event) {
  if (!IsFillRequest(event)) return;
  std::vector<std::u16string> lines;
  auto stored = fw::VariableReadAlloc(kLogName.data(), kLogGuid);
  if (stored && stored->size <= kLargestLog) lines = ChangeLogSplit(std::span(stored->data.get(), stored->size));
  GiveLines(descriptor, std::move(lines));
}

std::vector<std::u16string> ChangeLogSplit(std::span<const uint8_t> stored) {
  std::vector<std::u16string> lines;
  std::u16string line;
  const size_t characters = stored.size() / sizeof(char16_t);
  for (size_t i = 0; i < characters && lines.size() < kLogLineCount; ++i) {
    char16_t c = 0;
    std::memcpy(&c, stored.data() + i * sizeof c, sizeof c);
    if (c != u'\0') {
      if (line.size() < kLogLineLength) line.push_back(c);
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty() && lines.size() < kLogLineCount) lines.push_back(std::move(line));
  return lines;
}

// The dialog opens on its first button: Enter confirms the summary or closes the viewer.
const ItemDescriptor* FirstButton(PageItem& root) {
  const PageItem* button = pages::PageItemFind(root, [](const PageItem& node) { return node.elementId == 40968; });
  return button != nullptr ? button->descriptor : nullptr;
}

void ChangeLogBuildSummary() {
  DialogTree& tree = Dialogs().summary;
  if (!Build(tree, kSummary)) return;
  pages::PageItemShow(tree.Root(), FirstButton(*tree.Root()));
  FitListDialog(*tree.Root(), kListNodes);
}

void ChangeLogOpenViewer() {
  DialogTree& tree = Dialogs().viewer;
  if (!Build(tree, kViewer)) return;
  pages::PageItemShow(tree.Root(), nullptr);
  FitListDialog(*tree.Root(), kListNodes);
}

void ChangeLogSaveAndExit(ItemDescriptor&, const PageEvent& event) {
  if (!event.Is(pages::EventCode::Activate)) return;
  const ExitNeighbours& neighbours = EngineExitNeighbours();
  if (neighbours.dashboardTakeOver != nullptr) neighbours.dashboardTakeOver();
  if (neighbours.favouritesSave != nullptr) neighbours.favouritesSave();
  if (neighbours.frontPageLayoutSave != nullptr) neighbours.frontPageLayoutSave();
  if (pages::SaveBootOptions() != pages::SaveOutcome::Saved) {
    engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: the save did not complete, setup stays\n");
    pages::PageItemShow(pages::Gui().mainPage, pages::Gui().mainFocus);
    return;
  }
  std::vector<uint8_t>& pending = PendingLog();
  if (!pending.empty() && LogHasEntries())
    (void)fw::VariableWrite(kLogName.data(), kLogGuid, kLogAttributes, Bytes(pending.data(), pending.size()));
  pending.clear();
  engine::TraceDebugMessage(engine::trace_level::kInfo, "Vorn setup: settings saved, the system resets\n");
  engine::EngineVariables().setupChangedFlag = true;
  pages::Gui().quitRequested = true;
  if (toolkit::CApplication::Exists()) toolkit::CApplication::Instance().RequestQuit();
}

std::u16string ChangeLogTimeStamp() {
  efi::Time now{};
  (void)fw::Runtime().GetTime(&now, nullptr);
  return WideFormat(u"[%02d/%02d/%02d %02d:%02d:%02d]", now.year, now.month, now.day, now.hour, now.minute, now.second);
}

bool ChangeLogFormExcluded(uint16_t formId) { return FormExcluded(formId); }
bool ChangeLogControlListed(const ControlRecord& control) { return ControlCompared(control); }
std::u16string ChangeLogPrompt(const ControlRecord& control) { return PromptOf(control); }

std::optional<std::u16string> ChangeLogCurrentText(const ControlRecord& control) {
  auto text = ValueText(control, Values::Working);
  if (!text) return std::nullopt;
  return engine::StripColorEscapes(*text);
}

PageItem* ChangeLogSummaryTree() { return Dialogs().summary.Root(); }
PageItem* ChangeLogViewerTree() { return Dialogs().viewer.Root(); }

void ChangeLogReleaseTexts() {
  Dialogs().summary.Release();
  Dialogs().viewer.Release();
  std::vector<uint8_t>().swap(PendingLog());
  LogHasEntries() = true;
}

void ChangeLogRelease() {
  Dialogs().summary.Release();
  Dialogs().viewer.Release();
  PendingLog().clear();
  LogHasEntries() = true;
  Taken() = Snapshot{};
}

}  // namespace vorn::features
