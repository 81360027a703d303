#include "pages/tree/node_data.h"

#include <algorithm>
#include <cstring>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/util/text.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "forms/logic/condition_state.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/date_time.h"
#include "forms/values/question_values.h"
#include "pages/events/dialog_stores.h"
#include "pages/front/front_links.h"
#include "platform/uefi/ifr.h"

namespace vorn::pages {
namespace {

using engine::ConditionState;
using engine::ControlRecord;
using engine::EngineControlType;
using engine::PageRecord;

// Sub-kinds of template elements whose data the spine reads itself.
constexpr SubKind kNoText{0x10017};
constexpr SubKind kNoTextEither{0x10084};
constexpr SubKind kEmptyText{0x1001E};
constexpr SubKind kEmptyListText{0x10029};
constexpr SubKind kChoiceList{0x41002};
constexpr SubKind kSwitchOn{0x41003};
constexpr SubKind kSwitchOff{0x41004};
constexpr SubKind kClosingList{0x1002A};
constexpr SubKind kProgressBar{0x10121};
constexpr SubKind kOwnStrings[] = {SubKind::StaticText, SubKind{0x10015}, SubKind{0x10027},
                                   SubKind{0x10028},    SubKind{0x10030}, SubKind{0x10073}};
struct FixedText {
  SubKind subKind;
  const char16_t* text;
};
constexpr FixedText kFixedTexts[] = {
    {SubKind{0x10080}, u"Setup"},
    {SubKind{0x10081}, u"Boot "},
    {SubKind{0x10082}, u"Boot Order"},
    {SubKind{0x10083}, u"BBS Priorities"},
};
// Dialog number fields: the date and time being edited, and the address bytes.
constexpr uint32_t kYearField = 0x10020, kMonthField = 0x10021, kDayField = 0x10022, kHourField = 0x10023,
                   kMinuteField = 0x10024, kSecondField = 0x10025;
constexpr uint32_t kFirstAddressByte = 0x1003B, kLastAddressByte = 0x1004A;
// The first byte of three of the four addresses stops below the multicast range.
constexpr uint32_t kLeadingAddressBytes[] = {0x1003B, 0x10043, 0x10047};
constexpr uint16_t kLastUnicastLeadingByte = 223;
constexpr uint16_t kLastByte = 255;
constexpr uint16_t kFirstYear = 1970, kLastYear = 2999;
// The popup list's list element: its entries are the ones the popup offers.
constexpr ElementId kPopupListElement = 21;
// The dialogs' text fields: the text-entry dialog's buffer and the network login's two texts.
constexpr SubKind kPagePath{0x10018};
constexpr SubKind kPageTitle{0x10004};  // a tab of the Advanced mode: its engine page's title
constexpr SubKind kTextEntryField{0x1001F};
constexpr SubKind kLoginNameField{0x10039};
constexpr SubKind kLoginPasswordField{0x1003A};
// The most characters of a login name or password the network login takes.
constexpr uint16_t kLoginTextLimit = 256;

bool IsOneOf(SubKind kind, std::span<const SubKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

NodeValue OwnString(efi::StringId token) {
  if (token == 0 || token == engine::kNoStringToken) return {};
  std::optional<std::u16string> text = engine::HiiStringGet(engine::EnginePackage(), token);
  return text ? NodeValue{std::move(*text)} : NodeValue{};
}

efi::HiiHandle PackageOf(const ControlRecord& control) { return reinterpret_cast<efi::HiiHandle>(control.hiiHandle); }

NodeValue ControlString(const ControlRecord& control, efi::StringId token) {
  if (token == 0 || token == engine::kNoStringToken) return {};
  std::optional<std::u16string> text = engine::HiiStringGet(PackageOf(control), token);
  return text ? NodeValue{std::move(*text)} : NodeValue{};
}

// The question's storage bytes at its offset, as a little-endian number.
std::optional<uint64_t> ReadStoredNumber(const ControlRecord& control, uint16_t width) {
  uint8_t bytes[8] = {};
  if (width == 0 || width > sizeof(bytes)) return std::nullopt;
  if (!engine::VarCacheGetValue(control.variableIndex, engine::IfrGetVarOffset(control), MutableBytes(bytes, width))
           .ok()) {
    return std::nullopt;
  }
  uint64_t value = 0;
  for (uint16_t i = 0; i < width; ++i) value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

bool WriteStoredNumber(const ControlRecord& control, uint16_t width, uint64_t value) {
  uint8_t bytes[8] = {};
  if (width == 0 || width > sizeof(bytes)) return false;
  for (uint16_t i = 0; i < width; ++i) bytes[i] = uint8_t(value >> (8 * i));
  return engine::VarCacheSetValueQuiet(control.variableIndex, engine::IfrGetVarOffset(control), Bytes(bytes, width))
      .ok();
}

// A string question's text: the stored characters up to the first NUL, or all of them when the
// text fills the storage (it then still gets its end).
NodeValue ReadStoredText(const ControlRecord& control, uint16_t width) {
  std::u16string text(width / sizeof(char16_t), u'\0');
  if (text.empty()) return NodeValue{std::u16string()};
  if (!engine::VarCacheGetValue(control.variableIndex, engine::IfrGetVarOffset(control),
                                MutableBytes(reinterpret_cast<uint8_t*>(text.data()), text.size() * sizeof(char16_t)))
           .ok()) {
    return {};
  }
  if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return NodeValue{std::move(text)};
}

std::optional<size_t> IndexOfValue(const OptionList& options, uint64_t value) {
  for (size_t i = 0; i < options.entries.size(); ++i) {
    if (options.entries[i].value == value) return i;
  }
  return std::nullopt;
}

void RebuildOptions(ItemDescriptor& descriptor, const ControlRecord& control) {
  auto options = std::make_unique<OptionList>();
  options->handle = PackageOf(control);
  if (Result<engine::OptionList> list = engine::IfrGetOptionList(control); list.ok()) {
    for (uint16_t i = 0; i < list->Count(); ++i) options->entries.push_back({list->strings[i], list->values[i]});
  }
  descriptor.options = std::move(options);
}

// The option a one-of shows: its stored value, else its default, else its smallest option (each
// correction written into the cache). None when the one-of has no option to show.
std::optional<size_t> CurrentOption(ItemDescriptor& descriptor, const ControlRecord& control) {
  RebuildOptions(descriptor, control);
  const OptionList& options = *descriptor.options;
  const uint32_t variable = control.variableIndex;
  using engine::SetupVariable;
  if (variable == Index(SetupVariable::BootOptionDelete) || variable == Index(SetupVariable::DriverOptionDelete)) {
    return 0;
  }
  const uint16_t width = engine::IfrGetStorageWidth(engine::ControlOpcode(control));
  if (const std::optional<uint64_t> stored = ReadStoredNumber(control, width)) {
    if (auto index = IndexOfValue(options, *stored)) return index;
  }
  if (variable == Index(SetupVariable::BootOrder) || variable == Index(SetupVariable::DriverOrder)) return 0;
  if (options.entries.empty()) return std::nullopt;
  const Bytes defaults = engine::ControlDefault(control, engine::DefaultKind::Standard);
  if (!defaults.empty()) {
    uint64_t value = 0;
    for (size_t i = 0; i < std::min<size_t>(defaults.size(), 8); ++i) value |= uint64_t(defaults[i]) << (8 * i);
    if (auto index = IndexOfValue(options, value); index && WriteStoredNumber(control, width, value)) return index;
  }
  const auto smallest = std::min_element(options.entries.begin(), options.entries.end(),
                                         [](const OptionEntry& a, const OptionEntry& b) { return a.value < b.value; });
  WriteStoredNumber(control, width, smallest->value);
  return size_t(smallest - options.entries.begin());
}

bool Shows(ConditionState state) { return state == ConditionState::Normal || state == ConditionState::GrayedOut; }

NodeValue EngineValueText(ItemDescriptor& descriptor, const ControlRecord& control) {
  const engine::IfrOp op = engine::ControlOpcode(control);
  const uint16_t width = engine::IfrGetStorageWidth(op);
  switch (control.Type()) {
    case EngineControlType::Text:
      return ControlString(control, op.Read<efi::StringId>(offsetof(efi::ifr::Text, textTwo)));
    case EngineControlType::Date:
    case EngineControlType::Time: {
      // Wherever the question keeps it: its variable, the clock or the wake-up timer.
      efi::Time time{};
      if (!engine::DateTimeControlRead(control, time).ok()) return {};
      return NodeValue{time};
    }
    case EngineControlType::OneOf: {
      if (!Shows(engine::ControlGetConditionState(control))) return {};
      const std::optional<size_t> index = CurrentOption(descriptor, control);
      return index ? NodeValue{uint64_t(*index)} : NodeValue{};
    }
    case EngineControlType::Checkbox:
    case EngineControlType::SwitchCheckbox:
    case EngineControlType::Numeric: {
      const std::optional<uint64_t> value = ReadStoredNumber(control, width);
      return value ? NodeValue{*value} : NodeValue{};
    }
    case EngineControlType::String: return ReadStoredText(control, width);
    case EngineControlType::Password: return NodeValue{std::u16string()};  // never read back
    default: return {};
  }
}

NodeValue EngineText(ItemDescriptor& descriptor) {
  const ControlRecord* control = descriptor.control;
  if (control == nullptr) return {};
  const engine::IfrOp op = engine::ControlOpcode(*control);
  switch (descriptor.subKind) {
    case SubKind::Prompt:
    case SubKind::AlwaysFocusablePrompt: {
      efi::StringId token = engine::IfrGetPromptToken(op);
      if (token == 0) token = control->promptToken;
      return ControlString(*control, token);
    }
    case SubKind::Help: {
      efi::StringId token = engine::IfrGetHelpToken(op);
      if (token == 0) token = control->helpToken;
      return ControlString(*control, token);
    }
    case SubKind::Value: return EngineValueText(descriptor, *control);
    case SubKind::HookText: {
      const auto* hook = descriptor.payload ? std::get_if<HookTextPayload>(&descriptor.payload->extra) : nullptr;
      auto* read = FrontLinks().readbackBoxText;
      if (hook == nullptr || read == nullptr) return {};
      auto text = read(uint16_t(hook->textId), hook->formId, hook->argument);
      return text ? NodeValue{std::move(*text)} : NodeValue{};
    }
    default: return {};
  }
}

// A list that fills itself: its handler is asked first, with the index -1.
void FillListPayload(ItemDescriptor& descriptor) {
  if (descriptor.payload == nullptr || descriptor.payload->choice == nullptr) return;
  PageEvent fill = PageEvent::Of(EventCode::Activate);
  fill.value = uint64_t(int64_t{-1});
  descriptor.payload->choice(descriptor, fill);
}

// The value of a dialog's field from the dialog's store; none for other sub-kinds.
std::optional<NodeValue> DialogFieldText(SubKind kind) {
  const auto field = static_cast<uint32_t>(kind);
  DialogStores& stores = GuiDialogStores();
  if (kind == kTextEntryField) {
    return NodeValue{stores.textEntry != nullptr ? *stores.textEntry : std::u16string()};
  }
  if (kind == kLoginNameField) return NodeValue{stores.netLoginName};
  if (kind == kLoginPasswordField) return NodeValue{std::u16string()};  // a secret is never shown back
  const efi::Time& edited = EditedDialogDate();
  switch (field) {
    case kYearField: return NodeValue{uint64_t(edited.year)};
    case kMonthField: return NodeValue{uint64_t(edited.month)};
    case kDayField: return NodeValue{uint64_t(edited.day)};
    case kHourField: return NodeValue{uint64_t(edited.hour)};
    case kMinuteField: return NodeValue{uint64_t(edited.minute)};
    case kSecondField: return NodeValue{uint64_t(edited.second)};
    default: break;
  }
  if (field >= kFirstAddressByte && field <= kLastAddressByte) {
    return NodeValue{uint64_t(stores.netStaticAddress[field - kFirstAddressByte])};
  }
  return std::nullopt;
}

NodeValue ElementText(ItemDescriptor& descriptor) {
  const SubKind kind = descriptor.subKind;
  ElementPayload* payload = descriptor.payload.get();
  if (kind == kNoText || kind == kNoTextEither) return {};
  if (kind == kEmptyText || kind == kEmptyListText) return NodeValue{std::u16string()};
  for (const FixedText& fixed : kFixedTexts) {
    if (fixed.subKind == kind) return NodeValue{std::u16string(fixed.text)};
  }
  if (std::optional<NodeValue> field = DialogFieldText(kind)) return std::move(*field);
  if (kind == kPageTitle) {
    const engine::PageRecord* page = engine::Forms().Page(descriptor.pageIndex);
    if (page == nullptr) return {};
    return NodeValue{engine::HiiStringGet(page->hiiHandle, page->titleToken).value_or(std::u16string())};
  }
  if (kind == kPagePath) {
    std::optional<std::u16string> path = PagePathText(descriptor.pageIndex);
    return path ? NodeValue{std::move(*path)} : NodeValue{};
  }
  if (payload == nullptr) return {};
  if (kind == SubKind::BoundElement) {
    if (payload->control == nullptr) return {};
    NodeValue text = ControlString(*payload->control, payload->token);
    if (auto* plain = std::get_if<std::u16string>(&text)) *plain = engine::StripColorEscapes(*plain);
    return text;
  }
  if (kind == kProgressBar) return NodeValue{uint64_t(GuiDialogStores().progressPercent)};
  if (const auto* ordered = payload->As<OrderItemPayload>(); ordered != nullptr && !ordered->name.empty())
    return NodeValue{ordered->name};
  if (kind == kClosingList) {
    FillListPayload(descriptor);
    const auto* list = payload->As<OptionListPayload>();
    return list != nullptr ? NodeValue{uint64_t(list->currentIndex)} : NodeValue{};
  }
  if (kind == kChoiceList) {
    const auto* list = payload->As<OptionListPayload>();
    return list != nullptr ? NodeValue{uint64_t(list->currentIndex)} : NodeValue{};
  }
  if (kind == kSwitchOn || kind == kSwitchOff) {
    const auto* toggle = payload->As<SwitchPayload>();
    return toggle != nullptr ? NodeValue{uint64_t(toggle->value & 0xFF)} : NodeValue{};
  }
  if (kind == SubKind::None || kind == SubKind::TemplateRoot || IsOneOf(kind, kOwnStrings)) {
    return OwnString(payload->token);
  }
  // Any other role names its string by the low half of its sub-kind.
  return OwnString(efi::StringId(static_cast<uint32_t>(kind) & 0xFFFF));
}

OptionsRecord OptionsFromTokens(efi::HiiHandle handle, std::span<const efi::StringId> tokens) {
  OptionsRecord record;
  for (const efi::StringId token : tokens) {
    OptionItem item;
    if (token != engine::kNoStringToken) {
      item.text = engine::HiiStringGet(handle, token).value_or(std::u16string());
      item.hasText = true;
    }
    record.items.push_back(std::move(item));
  }
  return record;
}

ValueKind NumericKind(uint16_t width, bool isSigned) {
  switch (width) {
    case 1: return isSigned ? ValueKind::Signed8 : ValueKind::Unsigned8;
    case 2: return isSigned ? ValueKind::Signed16 : ValueKind::Unsigned16;
    case 4: return isSigned ? ValueKind::Signed32 : ValueKind::Unsigned32;
    default: return isSigned ? ValueKind::Signed64 : ValueKind::Unsigned64;
  }
}

// Full-width limits, signed ones sign-extended from the question's width.
uint64_t Widen(uint64_t value, uint16_t width, bool isSigned) {
  if (width >= 8) return value;
  const unsigned bits = 8u * width;
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  value &= mask;
  if (isSigned && (value >> (bits - 1)) != 0) value |= ~mask;
  return value;
}

ValueRecord EngineValueRecord(ItemDescriptor& descriptor, const ControlRecord& control) {
  const engine::IfrOp op = engine::ControlOpcode(control);
  const EngineControlType type = control.Type();
  if (descriptor.subKind == SubKind::Prompt) {
    if (type != EngineControlType::Password) return {};
    return TextLimits{uint16_t(engine::IfrGetMinimum(op)), uint16_t(engine::IfrGetMaximum(op))};
  }
  if (descriptor.subKind != SubKind::Value) return {};
  switch (type) {
    case EngineControlType::OneOf: {
      RebuildOptions(descriptor, control);
      std::vector<efi::StringId> tokens;
      for (const OptionEntry& entry : descriptor.options->entries) tokens.push_back(entry.token);
      return OptionsFromTokens(PackageOf(control), tokens);
    }
    case EngineControlType::Numeric: {
      const auto mode =
          DisplayMode(op.Read<uint8_t>(efi::ifr::kNumericFlagsOffset) & efi::ifr::numeric_flag::kDisplayMask);
      const bool isSigned = mode == DisplayMode::SignedDecimal;
      const uint16_t width = engine::IfrGetStorageWidth(op);
      return NumberRange{.kind = NumericKind(width, isSigned),
                         .minimum = Widen(engine::IfrGetMinimum(op), width, isSigned),
                         .maximum = Widen(engine::IfrGetMaximum(op), width, isSigned),
                         .step = engine::IfrGetStep(op),
                         .mode = mode};
    }
    case EngineControlType::Password:
    case EngineControlType::String:
      return TextLimits{uint16_t(engine::IfrGetMinimum(op)), uint16_t(engine::IfrGetMaximum(op))};
    default: return {};
  }
}

ValueRecord ChoiceListRecord(const OptionListPayload& list) {
  OptionsRecord record;
  if (!list.optionTokens.empty()) {
    record = OptionsFromTokens(engine::EnginePackage(), list.optionTokens);
  } else {
    for (const std::u16string& text : list.optionTexts) record.items.push_back({.text = text, .hasText = true});
  }
  record.title = list.titleToken != 0
                     ? engine::HiiStringGet(engine::EnginePackage(), list.titleToken).value_or(std::u16string())
                     : list.titleText;
  return record;
}

NumberRange DialogNumberRange(SubKind kind) {
  const auto field = static_cast<uint32_t>(kind);
  auto range = [](uint16_t low, uint16_t high) {
    return NumberRange{
        .kind = ValueKind::Signed16, .minimum = low, .maximum = high, .step = 1, .mode = DisplayMode::SignedDecimal};
  };
  const efi::Time& edited = EditedDialogDate();
  switch (field) {
    case kYearField: return range(kFirstYear, kLastYear);
    case kMonthField: return range(1, 12);
    case kDayField: return range(1, DaysInMonth(edited.year, edited.month));
    case kHourField: return range(0, 23);
    case kMinuteField:
    case kSecondField: return range(0, 59);
    default: break;
  }
  if (field >= kFirstAddressByte && field <= kLastAddressByte) {
    const bool leading = std::find(std::begin(kLeadingAddressBytes), std::end(kLeadingAddressBytes), field) !=
                         std::end(kLeadingAddressBytes);
    return range(0, leading ? kLastUnicastLeadingByte : kLastByte);
  }
  return range(0, 0);
}

ItemState StateOf(ConditionState condition, bool readOnly) {
  switch (condition) {
    case ConditionState::Normal: return readOnly ? ItemState::Disabled : ItemState::Normal;
    case ConditionState::GrayedOut: return ItemState::Disabled;
    case ConditionState::Inconsistent:
    case ConditionState::NoSubmit: return ItemState::Normal;
    default: return ItemState::Hidden;  // suppressed, and anything else below grey
  }
}

}  // namespace

PathCut& AdvancedPathCut() {
  static PathCut cut;
  return cut;
}

namespace {

// The page with that form id (the favourites page is form 10003).
constexpr efi::FormId kFavouritesForm = 10003;
// Parent numbers that mean a top page: none, or the main form.
bool IsTopParent(uint16_t parent) { return parent == 0 || parent == 1; }

std::u16string PageTitle(const PageRecord& page) {
  return engine::HiiStringGet(page.hiiHandle, page.titleToken).value_or(std::u16string());
}

const PageRecord* FavouritesPage() {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t i = 0; i < forms.PageCount(); ++i) {
    if (const PageRecord* page = forms.Page(i); page != nullptr && page->formId == kFavouritesForm) return page;
  }
  return nullptr;
}

}  // namespace

std::optional<std::u16string> PagePathText(uint16_t pageIndex, const PathCut& cut) {
  if (pageIndex == 0) return std::nullopt;
  const engine::FormsView& forms = engine::Forms();
  // The page and its ancestors, the page first; a loop in the parent links ends at the count.
  std::vector<const PageRecord*> chain;
  for (const PageRecord* page = forms.Page(pageIndex); page != nullptr && chain.size() <= forms.PageCount();) {
    chain.push_back(page);
    if (IsTopParent(page->parentIndex)) break;
    page = forms.Page(page->parentIndex);
  }
  if (chain.empty()) return std::nullopt;
  const PageRecord* top = chain.back();
  if (cut.favouritesTab) {
    if (const PageRecord* favourites = FavouritesPage()) top = favourites;
  }
  std::u16string path = PageTitle(*top);
  // From the level below the top down to the page; on the favourites tab the levels beyond the
  // back depth (counted from the page, which is level 1) are left out.
  for (size_t level = chain.size() - 1; level-- > 0;) {
    if (cut.favouritesTab && level + 1 > cut.backDepth) continue;
    path += u'\\';
    path += PageTitle(*chain[level]);
  }
  return path;
}

efi::Time& EditedDialogDate() {
  static efi::Time date{.year = kFirstYear, .month = 1, .day = 1};
  return date;
}

uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

NodeValue NodeReadText(PageItem& node) {
  ItemDescriptor* descriptor = node.descriptor;
  if (descriptor == nullptr) return {};
  switch (descriptor->itemClass) {
    case ItemClass::EngineControl: return EngineText(*descriptor);
    case ItemClass::TemplateElement: return ElementText(*descriptor);
    case ItemClass::TokenElement: return OwnString(descriptor->tokens.Shown());
  }
  return {};
}

ValueRecord NodeBuildValueRecord(PageItem& node) {
  ItemDescriptor* descriptor = node.descriptor;
  if (descriptor == nullptr) return {};
  if (descriptor->itemClass == ItemClass::EngineControl) {
    return descriptor->control != nullptr ? EngineValueRecord(*descriptor, *descriptor->control) : ValueRecord{};
  }
  // The dialogs' text fields take their limits whatever their value kind.
  const SubKind kind = descriptor->subKind;
  if (kind == kTextEntryField) return TextLimits{0, uint16_t(GuiDialogStores().textEntryLimit)};
  if (kind == kLoginNameField || kind == kLoginPasswordField) return TextLimits{0, kLoginTextLimit};
  if (node.valueKind == ValueKind::DialogNumber) return DialogNumberRange(descriptor->subKind);
  if (node.valueKind == ValueKind::Options && kind == kEmptyText && node.elementId == kPopupListElement) {
    const DialogStores& stores = GuiDialogStores();
    return OptionsFromTokens(stores.offeredPackage != nullptr ? stores.offeredPackage : engine::EnginePackage(),
                             stores.popupOffered);
  }
  if (node.valueKind == ValueKind::Options && descriptor->payload) {
    if (kind == kEmptyText || kind == kEmptyListText || kind == kClosingList) FillListPayload(*descriptor);
    if (const auto* list = descriptor->payload->As<OptionListPayload>()) return ChoiceListRecord(*list);
  }
  return {};
}

ItemState NodeComputeState(const PageItem& node) {
  const ItemDescriptor* descriptor = node.descriptor;
  if (descriptor == nullptr) return ItemState::Normal;
  const SubKind kind = descriptor->subKind;
  const bool engineItem =
      descriptor->itemClass == ItemClass::EngineControl &&
      (kind == SubKind::Prompt || kind == SubKind::Help || kind == SubKind::Value || kind == SubKind::EngineRow ||
       kind == SubKind::AlwaysFocusablePrompt || kind == SubKind::HookText);
  const bool bound = descriptor->itemClass == ItemClass::TemplateElement && kind == SubKind::BoundElement;
  if (!engineItem && !bound) return ItemState::Normal;
  const ControlRecord* control = descriptor->EngineControl();
  if (control == nullptr) return ItemState::Normal;
  const bool readOnly = !bound && (control->flags & engine::control_flag::kReadOnly) != 0;
  return StateOf(engine::ControlGetConditionState(*control), readOnly);
}

}  // namespace vorn::pages
