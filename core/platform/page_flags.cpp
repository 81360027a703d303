// The board's own pages take their places in the page tree: some forms hang at the top instead of
// under their parents, and the board's entry forms stand apart from other drivers' form sets.
#include <algorithm>
#include <array>

#include "core/platform/platform_hooks.h"
#include "core/setup_data/setup_data.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {
namespace {

using efi::kBoardFormSetGuid;
using efi::kSecurityFormSetGuid;

// One edit: the page of a form set's form, and of the package list `handle` when it is not null.
struct PageEdit {
  const efi::Guid* formSet;
  efi::FormId form;
  efi::HiiHandle handle = nullptr;
};

constexpr std::array<PageEdit, 8> kTopLevelForms = {{
    {&kBoardFormSetGuid, 0x2713},
    {&kBoardFormSetGuid, 0x2714},
    {&kBoardFormSetGuid, 0x2719},
    {&kBoardFormSetGuid, 0x271A},
    {&kBoardFormSetGuid, 0x271D},
    {&kBoardFormSetGuid, 0x271F},
    {&kBoardFormSetGuid, 0x2721},
    {&kBoardFormSetGuid, 0x2722},
}};
constexpr std::array<PageEdit, 3> kEntryForms = {{
    {&kBoardFormSetGuid, 0x2711},
    {&kBoardFormSetGuid, 0x2723},
    {&kSecurityFormSetGuid, 0},
}};
constexpr uint16_t kNoParent = 0;

bool Matches(const PageEdit& edit, const PageRecord& page, const EngineTables& tables) {
  const auto* formSet = tables.formSets.At<FormSetRecord>(page.formSetIndex);
  return formSet != nullptr && formSet->guid == *edit.formSet && page.formId == edit.form &&
         (edit.handle == nullptr || edit.handle == page.hiiHandle);
}

template <size_t N>
bool AnyMatches(const std::array<PageEdit, N>& edits, const PageRecord& page, const EngineTables& tables) {
  return std::any_of(edits.begin(), edits.end(), [&](const PageEdit& edit) { return Matches(edit, page, tables); });
}

}  // namespace

void PageFlagEdits() {
  SetupData& data = EngineSetupData();
  if (!data.Ready()) return;
  const EngineTables& tables = data.Current();
  for (uint32_t i = 0; i < tables.pages.Count(); ++i) {
    PageRecord* page = tables.pages.At<PageRecord>(i);
    if (page == nullptr) continue;
    if (AnyMatches(kTopLevelForms, *page, tables)) page->parentIndex = kNoParent;
    if (AnyMatches(kEntryForms, *page, tables)) {
      page->flags &= ~page_flag::kOtherFormSets;
      page->flags |= page_flag::kHidden;
    }
  }
  // The text browser's boot-page registration would be consulted here; nothing registers one.
}

}  // namespace vorn::engine
