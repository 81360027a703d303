#include "features/modes/language_list.h"

#include <algorithm>

#include "core/hii/hii_protocols.h"
#include "core/hii/language_list.h"
#include "core/variables/setup_variable.h"
#include "core/variables/var_cache.h"
#include "features/dialogs/dialog_fit.h"
#include "features/dialogs/dialog_look.h"
#include "features/dialogs/dialog_tree.h"
#include "features/modes/advanced_mode.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_walks.h"
#include "toolkit/app/application.h"

namespace vorn::features {
namespace {

using pages::NodeKind;
using pages::OptionListPayload;
using pages::PageItem;
using pages::SubKind;
using pages::TemplateEntry;
using pages::ValueType;

constexpr SubKind kClosingList{0x1002A};
constexpr Attr kSelectOnOpen{408};
constexpr uint32_t kLanguageVariable = engine::Index(engine::SetupVariable::PlatformLanguage);
constexpr uint64_t kFillRequest = ~uint64_t{0};
constexpr size_t kLanguageIndexBytes = 2;

enum Node : NodeId { kRootNode = 2, kListNode = 3 };

// Element ids start at 1: a parent of 0 means the root in the template notation.
constexpr TemplateEntry kLanguageList[] = {
    {.element = 1, .node = kRootNode, .kind = NodeKind::PageContainer},
    {.element = 2,
     .parent = 1,
     .node = kListNode,
     .kind = NodeKind::ListBox,
     .valueType = ValueType::OneOfIndex,
     .callback = LanguageListEvent},
};
constexpr pages::ElementRole kRoles[] = {{2, kClosingList, pages::CallbackWord::Choice}};

// A panel-coloured box under the language button with the dialogs' list in it: white names, the
// focused one on cyan.
constexpr int32_t kListWidth = 250;
constexpr int32_t kListHeight = 300;
constexpr auto kLanguageListLook = Join(
    std::array<AttributeEntry, 3>{{{kRootNode, Attr::Width, kListWidth},
                                   {kRootNode, Attr::Height, kListHeight},
                                   {kRootNode, Attr::BackgroundColour, kPanelColour}}},
    std::array<AttributeEntry, 3>{
        {{kListNode, Attr::Width, kListWidth}, {kListNode, Attr::Height, kListHeight}, {kListNode, kSelectOnOpen, 1}}},
    DialogListStyle(kListNode, kListHeight));

DialogTree& Tree() {
  static DialogTree& tree = *new DialogTree;  // released by the front end, never at exit
  return tree;
}

// The working cache's language code, over the variable's size.
std::string CurrentCode() {
  auto copy = engine::VarCacheCopyOut(kLanguageVariable);
  if (!copy || !copy->HasData()) return {};
  const Bytes bytes = copy->View();
  return std::string(reinterpret_cast<const char*>(bytes.data()),
                     size_t(std::find(bytes.begin(), bytes.end(), uint8_t{0}) - bytes.begin()));
}

void Fill(OptionListPayload& list) {
  const std::vector<engine::LanguageRecord>& languages = engine::EngineLanguageList();
  list.optionTexts.clear();
  for (const engine::LanguageRecord& language : languages) list.optionTexts.push_back(language.name);
  const std::string current = CurrentCode();
  const auto match = std::find_if(languages.begin(), languages.end(),
                                  [&](const engine::LanguageRecord& language) { return language.code == current; });
  list.currentIndex = match != languages.end() ? uint16_t(match - languages.begin()) : 0;
}

void Choose(uint16_t index) {
  const Bytes chosen = AsBytes(&index, kLanguageIndexBytes);
  (void)engine::VarCacheSetValue(kLanguageVariable, 0, chosen);
  (void)engine::VarCacheSetValueQuiet(kLanguageVariable, 0, chosen);
  const std::string code = CurrentCode();
  if (!code.empty() && code != engine::CachedPlatformLanguage()) engine::SetCachedPlatformLanguage(code);
  pages::GuiState& gui = pages::Gui();
  const bool advanced = Adv().root != nullptr && gui.mainPage == Adv().root.get();
  pages::PageItemShow(gui.mainPage, advanced ? Adv().focusItem : gui.mainFocus);
  pages::RefreshOpenPages();
  if (gui.mainPage != nullptr) pages::PageItemApplyUpdates(*gui.mainPage);
}

}  // namespace

void LanguageListOpen() {
  if (Tree().Root() != nullptr && toolkit::CApplication::Exists()) {
    toolkit::CApplication& app = toolkit::CApplication::Instance();
    app.BroadcastClearFocusList();
    app.BroadcastForgetHover();
  }
  if (!Tree().Build({.entries = kLanguageList, .attributes = kLanguageListLook, .roles = kRoles})) return;
  PageItem& root = *Tree().Root();
  for (const pages::PageItemPtr& child : root.children) {
    child->wantsCallback = true;
    child->valueKind = pages::ValueKind::Options;
    child->descriptor->payload->extra = OptionListPayload{};
  }
  pages::PageItemShow(&root, nullptr);
  // The box ends under the last language rather than a band below it.
  FitListDialog(root, {.list = kListNode, .listHeight = kListHeight, .shorten = {kRootNode}});
}

void LanguageListEvent(pages::ItemDescriptor& descriptor, const pages::PageEvent& event) {
  if (descriptor.payload == nullptr) return;
  const uint64_t* index = std::get_if<uint64_t>(&event.value);
  if (index == nullptr) return;
  if (*index == kFillRequest) {
    if (auto* list = descriptor.payload->As<OptionListPayload>()) Fill(*list);
    return;
  }
  Choose(uint16_t(*index));
}

PageItem* LanguageListRoot() { return Tree().Root(); }
void LanguageListRelease() { Tree().Release(); }

}  // namespace vorn::features
