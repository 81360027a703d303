#include "core/boot/boot_menu.h"

#include <algorithm>

#include "core/boot/boot_neighbours.h"
#include "core/boot/boot_now.h"
#include "core/boot/boot_options.h"
#include "core/boot/boot_variables.h"
#include "core/hooks/hook_table.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/setup_variables.h"

namespace vorn::engine {
namespace {

constexpr const efi::Guid& kBootNowCountGuid = efi::kBootNowCountStoreGuid;
// What the list counts when "BootNowCount" cannot be read back.
constexpr uint16_t kBootNowCountWhenAbsent = 2;
constexpr uint32_t kListScreenColumns = 100;
constexpr uint32_t kListScreenRows = 31;

constexpr size_t kLongestName = 28;
constexpr size_t kShortenedKeeps = 25;
constexpr std::u16string_view kEllipsis = u"...";

// ---- The text menu's screen --------------------------------------------------------------------

namespace menu {
constexpr size_t kVisibleEntries = 8;
constexpr uint32_t kTitleColumn = 30;
constexpr uint32_t kTitleRow = 8;
constexpr uint32_t kFrameColumn = 17;
constexpr uint32_t kTitleFrameRow = 7;
constexpr uint32_t kFrameWidth = 35;
constexpr uint32_t kTitleFrameHeight = 3;
constexpr uint32_t kListFrameRow = 9;
constexpr uint32_t kEntryColumn = 20;
constexpr uint32_t kFirstEntryRow = 10;
constexpr uint32_t kMarkColumn = 50;
constexpr size_t kBlankRow = 43;
constexpr uint8_t kBright = 0x0F;
constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kBlank = 0x00;
constexpr char16_t kRightJoint = u'\u2524';
constexpr char16_t kLeftJoint = u'\u251C';
constexpr char16_t kDownMark = u'\u25BC';
constexpr char16_t kUpMark = u'\u25B2';
constexpr uint16_t kEscape = 0x17;
constexpr char16_t kEnter = u'\r';
}  // namespace menu

// The console cells the menu draws in.
class MenuScreen {
 public:
  explicit MenuScreen(efi::SimpleTextOutputProtocol& out) : out_(out) {
    uintptr_t columns = 0;
    uintptr_t rows = 0;
    if (out.mode != nullptr && !efi::IsError(out.QueryMode(&out, uintptr_t(out.mode->mode), &columns, &rows)))
      rows_ = uint32_t(rows);
  }

  uint32_t Rows() const { return rows_; }

  void Put(uint32_t column, uint32_t row, uint8_t attribute, std::u16string_view text) {
    if (row >= rows_) return;
    std::u16string line(text);
    out_.SetAttribute(&out_, attribute);
    out_.SetCursorPosition(&out_, column, row);
    out_.OutputString(&out_, line.c_str());
  }
  void Glyph(uint32_t column, uint32_t row, char16_t glyph) {
    Put(column, row, menu::kNormal, std::u16string(1, glyph));
  }

  void Frame(uint32_t column, uint32_t row, uint32_t width, uint32_t height) {
    const std::u16string inner(width - 2, u'\u2500');
    Put(column, row, menu::kNormal, u"\u250C" + inner + u"\u2510");
    for (uint32_t r = row + 1; r + 1 < row + height; ++r) {
      Glyph(column, r, u'\u2502');
      Glyph(column + width - 1, r, u'\u2502');
    }
    Put(column, row + height - 1, menu::kNormal, u"\u2514" + inner + u"\u2518");
  }

  void Cursor(uint32_t column, uint32_t row) { out_.SetCursorPosition(&out_, column, row); }

 private:
  efi::SimpleTextOutputProtocol& out_;
  uint32_t rows_ = 25;
};

class TextBootMenu {
 public:
  TextBootMenu(MenuScreen& screen, const BootNowList& list)
      : screen_(screen), list_(list), count_(list.entries.size()), visible_(std::min(count_, menu::kVisibleEntries)) {}

  void DrawAll() {
    screen_.Put(menu::kTitleColumn, menu::kTitleRow, menu::kBright, u"BBS MENU");
    screen_.Frame(menu::kFrameColumn, menu::kTitleFrameRow, menu::kFrameWidth, menu::kTitleFrameHeight);
    for (size_t row = 0; row < visible_; ++row) DrawEntry(row, row, menu::kNormal);
    DrawListFrame();
    screen_.Cursor(menu::kEntryColumn, menu::kFirstEntryRow);
    if (visible_ != 0) DrawEntry(0, 0, menu::kBright);
    if (count_ > menu::kVisibleEntries) screen_.Glyph(menu::kMarkColumn, DownMarkRow(), menu::kDownMark);
  }

  void Up() {
    if (index_ == 0) return;
    --index_;
    if (windowRow_ > 0) {
      DrawEntry(windowRow_, index_ + 1, menu::kNormal);
      --windowRow_;
      DrawEntry(windowRow_, index_, menu::kBright);
    } else {
      DrawWindow(index_);
      DrawEntry(0, index_, menu::kBright);
    }
    DrawListFrame();
    if (count_ > menu::kVisibleEntries) {
      if (index_ < count_ - visible_) screen_.Glyph(menu::kMarkColumn, DownMarkRow(), menu::kDownMark);
      if (index_ != 0) UpMark();
    }
  }

  void Down() {
    if (index_ + 1 >= count_) return;
    ++index_;
    if (windowRow_ + 1 < visible_) {
      DrawEntry(windowRow_, index_ - 1, menu::kNormal);
      ++windowRow_;
      DrawEntry(windowRow_, index_, menu::kBright);
    } else {
      DrawWindow(index_ - (visible_ - 1));
      DrawEntry(visible_ - 1, index_, menu::kBright);
    }
    DrawListFrame();
    if (count_ > menu::kVisibleEntries) {
      if (index_ > visible_ - 1) {
        if (index_ + 1 != count_) screen_.Glyph(menu::kMarkColumn, DownMarkRow(), menu::kDownMark);
        UpMark();
      } else {
        screen_.Glyph(menu::kMarkColumn, DownMarkRow(), menu::kDownMark);
      }
    }
  }

  size_t Index() const { return index_; }
  size_t WindowRow() const { return windowRow_; }

 private:
  uint32_t DownMarkRow() const { return uint32_t(visible_ + menu::kFirstEntryRow - 1); }

  void UpMark() {
    if (screen_.Rows() > menu::kFirstEntryRow) screen_.Glyph(menu::kMarkColumn, menu::kFirstEntryRow, menu::kUpMark);
  }

  void DrawEntry(size_t row, size_t entry, uint8_t attribute) {
    const auto& name = list_.entries[entry].name;
    screen_.Put(menu::kEntryColumn, uint32_t(menu::kFirstEntryRow + row), attribute, name ? *name : u"");
  }

  void DrawWindow(size_t top) {
    for (size_t row = 0; row < visible_; ++row) {
      screen_.Put(menu::kEntryColumn, uint32_t(menu::kFirstEntryRow + row), menu::kBlank,
                  std::u16string(menu::kBlankRow, u' '));
      DrawEntry(row, top + row, menu::kNormal);
    }
  }

  void DrawListFrame() {
    screen_.Frame(menu::kFrameColumn, menu::kListFrameRow, menu::kFrameWidth, uint32_t(visible_ + 2));
    if (screen_.Rows() > menu::kListFrameRow) {
      screen_.Glyph(menu::kFrameColumn + menu::kFrameWidth - 1, menu::kListFrameRow, menu::kRightJoint);
      screen_.Glyph(menu::kFrameColumn, menu::kListFrameRow, menu::kLeftJoint);
    }
  }

  MenuScreen& screen_;
  const BootNowList& list_;
  size_t count_;
  size_t visible_;
  size_t index_ = 0;
  size_t windowRow_ = 0;
};

Result<efi::InputKey> WaitForKey(efi::SimpleTextInputProtocol& in) {
  uintptr_t index = 0;
  efi::Event event = in.waitForKey;
  TRY_STATUS(fw::Boot().WaitForEvent(1, &event, &index));
  efi::InputKey key{};
  TRY_STATUS(in.ReadKeyStroke(&in, &key));
  return key;
}

void DropWaitingKeys(efi::SimpleTextInputProtocol& in) {
  efi::InputKey key{};
  while (!efi::IsError(in.ReadKeyStroke(&in, &key))) {
  }
}

}  // namespace

BootNowList& EngineBootNowList() {
  static BootNowList list;
  return list;
}

Result<void> BootNowListPrepare() {
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.setupEnterNotify();
  const uint16_t entries = BootNowEntryCount();
  fw::Runtime().SetVariable(u"BootNowCount", &kBootNowCountGuid, efi::variable_attribute::kBootServiceAccess,
                            sizeof entries, &entries);
  TRY(WorkingCacheLoad());
  neighbours.screenSetSize(kListScreenColumns, kListScreenRows);

  uint16_t count = kBootNowCountWhenAbsent;
  if (auto stored = fw::VariableReadAlloc(u"BootNowCount", kBootNowCountGuid)) {
    ByteReader in(stored->bytes());
    count = in.U16().value_or(kBootNowCountWhenAbsent);
  }
  BootNowList& list = EngineBootNowList();
  list = BootNowList{};
  list.count = count;
  // Entries are numbered as BootNowEntryBoot counts them, so the name shown is the device booted.
  for (uint16_t i = 0; i < count; ++i) list.entries.push_back({BootNowEntryName(i, false), i});
  return Ok();
}

void BootNowBootSelected() {
  const BootMenuSelection& selection = EngineBootMenuSelection();
  if (selection.enterSetup) return;
  const uint16_t chosen = selection.entry;
  BootNowEntryBoot(chosen, true);
  const uint16_t count = BootNowEntryCount();
  for (uint16_t i = 0; i < count; ++i) {
    if (i == chosen || BootNowEntryIsDisabled(i, false, DisabledMode::ActiveBit)) continue;
    BootNowEntryBoot(i);
  }
}

void BootNowNamesShorten() {
  for (auto& entry : EngineBootNowList().entries) {
    if (!entry.name || entry.name->size() <= kLongestName) continue;
    *entry.name = entry.name->substr(0, kShortenedKeeps) + std::u16string(kEllipsis);
  }
}

void WideCopyBounded(std::span<char16_t> destination, std::u16string_view source) {
  const size_t copied = std::min(destination.size(), source.size());
  std::copy_n(source.begin(), copied, destination.begin());
  std::fill(destination.begin() + copied, destination.end(), u'\0');
}

void BootMenuText() {
  efi::SimpleTextOutputProtocol* out = fw::System().conOut;
  efi::SimpleTextInputProtocol* in = fw::System().conIn;
  if (out == nullptr || in == nullptr) return;
  const BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.screenMatchTextMode();
  neighbours.gopClearScreen();
  neighbours.screenClearAll();
  out->ClearScreen(out);
  BootNowNamesShorten();

  const BootNowList& list = EngineBootNowList();
  MenuScreen screen(*out);
  TextBootMenu menu(screen, list);
  menu.DrawAll();
  BootMenuSelection& selection = EngineBootMenuSelection();
  DropWaitingKeys(*in);
  for (;;) {
    auto key = WaitForKey(*in);
    if (!key) return;
    if (key->scanCode == menu::kEscape) {
      selection.entry = 0;
      HookDispatch(HookId::HOOK_BOOT_START, HookStub);
      return;
    }
    if (key->unicodeChar == menu::kEnter) {
      // Only an entry of the list can be chosen.
      if (menu.Index() < list.entries.size()) {
        selection.entry = uint16_t(list.entries[menu.Index()].number);
        return;
      }
    } else if (key->scanCode == efi::scan::kUp) {
      menu.Up();
    } else if (key->scanCode == efi::scan::kDown) {
      menu.Down();
    }
  }
}

}  // namespace vorn::engine
