/*
 * Checks how a table of hook ids and handler lists is installed, searched and dispatched. A test
 * installs a table, calls one of the dispatchers with a default handler, and reads the outcome
 * from the returned value or from the shared calls string. An id missing from the table runs the
 * default, whereas an id with an empty list runs nothing. The installed table and the engine's
 * colours are global, so the fixture puts both back after a test.
 */
#include "core/hooks/hook_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hooks/color_scheme.h"

namespace vorn::engine {
namespace {

// Handlers record what they saw in one place the test reads afterwards.
std::string calls;
void First() { calls += "1"; }
void Second() { calls += "2"; }
void Fallback() { calls += "D"; }
void WithArgs(uintptr_t a, uintptr_t b) { calls += std::to_string(a) + "," + std::to_string(b) + ";"; }
void FallbackWithArgs(uintptr_t a, uintptr_t b) { calls += "D" + std::to_string(a + b); }
uint64_t Result7(uintptr_t a) { return 7 + a; }
// The 0x100 and 0x201 results have a high part that must be ignored: their low bytes are 0 and 1.
uint64_t PasswordNo() { return 0x100; }  // only the low byte counts
uint64_t PasswordYes() { return 0x201; }
// A value that ORing 0 and 1 cannot give, so the test can tell the default from the handlers.
uint64_t PasswordFallback() { return 0x55; }

// Returns what it saw before it overwrites the record, so the change shows up only if a later
// handler is given the same copy.
uint32_t KeyChanger(efi::KeyCodeRecord& key) {
  const uint32_t seen = key.key.unicodeChar;
  key.key.unicodeChar = u'X';
  key.shiftState = 0xFFFF;
  return seen;
}
// Packs both fields into one number, the character in the low half and the shift state in the high
// half: 'a' with state 2 gives 0x20061.
uint32_t KeyReader(efi::KeyCodeRecord& key) { return key.key.unicodeChar + (key.shiftState << 16); }
uint32_t KeyFallback(efi::KeyCodeRecord&) { return 99; }

uint32_t ClickMarker(ClickRecord& click) {
  click.kind = 9;
  return 1;
}
uint32_t ClickReader(ClickRecord& click) { return click.row * 100 + click.kind; }

class HookTableTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  // An empty table counts as none installed. The colours are restored because a test here writes
  // to them directly.
  void TearDown() override {
    InstallHookTable({});
    EngineColors() = kDefaultColors;
  }
};

// The stub between the two handlers must neither leave a mark nor stop the list.
constexpr HookHandler kInOrder[] = {First, kHookStub, Second};
// A list may mix forms: First takes no arguments although the hook passes two.
constexpr HookHandler kTwoArgHandlers[] = {WithArgs, First};
constexpr HookHandler kResults[] = {Result7, kHookStub};
// The one yes stands in the middle, so a dispatcher that kept just the first or the last result
// would miss it.
constexpr HookHandler kPasswords[] = {PasswordNo, PasswordYes, PasswordNo};
constexpr HookHandler kKeys[] = {KeyChanger, KeyReader};
constexpr HookHandler kClicks[] = {ClickMarker, ClickReader};
constexpr HookHandler kColors[] = {ColorSchemeDefaults};

constexpr HookEntry kTable[] = {
    {HookId::HOOK_POST_LOGO, kInOrder},   {HookId::HOOK_POST_KEY_POLL, kTwoArgHandlers},
    {HookId::HOOK_SPARE_10, kResults},    {HookId::HOOK_POST_PASSWORD, kPasswords},
    {HookId::HOOK_KEY_TO_ACTION, kKeys},  {HookId::HOOK_CLICK_TO_ACTION, kClicks},
    {HookId::HOOK_COLOR_SCHEME, kColors}, {HookId::HOOK_SPARE_27, {}},
};
// Checked at compile time, so a mistake in the table stops the build before a test runs.
static_assert(HookTableIsWellFormed(kTable));

TEST_F(HookTableTest, HandlersRunInOrderAndTheDefaultOnlyForAnAbsentId) {
  InstallHookTable(kTable);

  HookDispatch(HookId::HOOK_POST_LOGO, Fallback);
  EXPECT_EQ(calls, "12");

  // Present with an empty list: nothing runs, not even the caller's default.
  calls.clear();
  HookDispatch(HookId::HOOK_SPARE_27, Fallback);
  EXPECT_EQ(calls, "");
  // The lookup separates the two cases: an optional without a value for an absent id, an empty
  // list for one that is present.
  ASSERT_TRUE(HookLookup(HookId::HOOK_SPARE_27).has_value());
  EXPECT_TRUE(HookLookup(HookId::HOOK_SPARE_27)->empty());

  // Absent ids, inside the hook range and outside it, run the default.
  for (HookId id : {HookId::HOOK_BOOT_START, HookId(0xFFFF0028), HookId(0x12345678)}) {
    calls.clear();
    HookDispatch(id, Fallback);
    EXPECT_EQ(calls, "D") << std::hex << uint32_t(id);
    EXPECT_FALSE(HookLookup(id).has_value());
  }

  // No table installed: every id is absent.
  InstallHookTable({});
  calls.clear();
  HookDispatch(HookId::HOOK_POST_LOGO, Fallback);
  EXPECT_EQ(calls, "D");
}

TEST_F(HookTableTest, ArgumentsAndResultsOfThePlainForms) {
  InstallHookTable(kTable);
  HookDispatchWithArgs(HookId::HOOK_POST_KEY_POLL, FallbackWithArgs, 3, 4);
  EXPECT_EQ(calls, "3,4;1");
  calls.clear();
  // The plain dispatcher over a two-argument hook passes zeros.
  HookDispatch(HookId::HOOK_POST_KEY_POLL, Fallback);
  EXPECT_EQ(calls, "0,0;1");
  calls.clear();
  // This id is not in the table, so the default gets the arguments and writes their sum, 3 + 4.
  HookDispatchWithArgs(HookId::HOOK_SAVE_AFTER, FallbackWithArgs, 3, 4);
  EXPECT_EQ(calls, "D7");

  // The last handler's result: here the stub's 0, after 7 + a from the first.
  EXPECT_EQ(HookDispatchWithResult(HookId::HOOK_SPARE_10, Result7, 1), 0u);
  // The id is absent, so the default's own result comes back, 7 + 1 = 8. On the next line the list
  // is present but empty, and the result is 0.
  EXPECT_EQ(HookDispatchWithResult(HookId::HOOK_SPARE_11, Result7, 1), 8u);
  EXPECT_EQ(HookDispatchWithResult(HookId::HOOK_SPARE_27, Result7, 1), 0u);
}

TEST_F(HookTableTest, PostPasswordOrsTheLowBytes) {
  InstallHookTable(kTable);
  // The low bytes combine as 0 | 1 | 0 = 1.
  EXPECT_EQ(HookPostPassword(PasswordFallback), 1u);
  // The arrays are static because a constexpr entry can refer only to objects with static storage.
  static constexpr HookHandler kNoes[] = {PasswordNo, PasswordNo};
  static constexpr HookEntry kNoTable[] = {{HookId::HOOK_POST_PASSWORD, kNoes}};
  InstallHookTable(kNoTable);
  EXPECT_EQ(HookPostPassword(PasswordFallback), 0u);
  InstallHookTable({});
  EXPECT_EQ(HookPostPassword(PasswordFallback), 0x55u);
}

TEST_F(HookTableTest, EveryKeyHandlerSeesTheCallersRecord) {
  InstallHookTable(kTable);
  efi::KeyCodeRecord key{};
  key.key.unicodeChar = u'a';
  key.shiftState = 2;
  // The second handler still sees 'a' with shift state 2, although the first changed its copy.
  EXPECT_EQ(HookMapKeyToAction(key, KeyFallback), uint32_t(u'a') + (2u << 16));
  EXPECT_EQ(key.key.unicodeChar, u'a');
  EXPECT_EQ(key.shiftState, 2u);

  InstallHookTable({});
  EXPECT_EQ(HookMapKeyToAction(key, KeyFallback), 99u);
}

TEST_F(HookTableTest, ClickHandlersShareTheRecord) {
  InstallHookTable(kTable);
  ClickRecord click{.row = 3, .column = 4, .kind = 1};
  // ClickMarker sets the kind to 9 first, so ClickReader returns 3 * 100 + 9. With a copy for each
  // handler it would be 301.
  EXPECT_EQ(HookMapClickToAction(click, ClickReader), 309u);
  EXPECT_EQ(click.kind, 9u);
}

TEST_F(HookTableTest, ColorSchemeWritesOnlyTheEntriesAskedFor) {
  InstallHookTable(kTable);
  uint8_t title = 0, titleBackground = 0, entry9 = 0, entry15 = 0xEE;
  ColorSchemeRequest request;
  // Entries are numbered from 1. entry15 is left out of the request and keeps its 0xEE, which
  // would reveal a stray write.
  request.Want(1, &title).Want(2, &titleBackground).Want(9, &entry9);
  EXPECT_EQ(HookGetColorScheme(request), 0u);
  EXPECT_EQ(title, 0x70);
  EXPECT_EQ(titleBackground, 0x08);
  EXPECT_EQ(entry9, 0x70);
  EXPECT_EQ(entry15, 0xEE);

  // The text browser rewrites the set while it builds a frame; the hook hands out what is in force.
  EngineColors()[14] = 0x4F;
  // Entry 15 is index 14 of the colour set. Want adds to the existing request, so the three
  // earlier entries are filled again as well.
  request.Want(15, &entry15);
  HookGetColorScheme(request);
  EXPECT_EQ(entry15, 0x4F);

  std::vector<uint8_t> all(kColorEntries, 0);
  ColorSchemeRequest every;
  for (size_t n = 1; n <= kColorEntries; ++n) every.Want(n, &all[n - 1]);
  // Undoes the 0x4F written above, or the comparison with the defaults would fail at entry 15.
  EngineColors() = kDefaultColors;
  HookGetColorScheme(every);
  EXPECT_EQ(all, std::vector<uint8_t>(kDefaultColors.begin(), kDefaultColors.end()));
}

TEST(HookTableShape, IllFormedTablesAreRefused) {
  static constexpr HookHandler kKeyHandler[] = {KeyReader};
  static constexpr HookEntry kWrongForm[] = {{HookId::HOOK_POST_LOGO, kKeyHandler}};
  static_assert(!HookTableIsWellFormed(kWrongForm));
  // The stub fits this hook, as kTable shows, so kTwice is refused for its repeated id alone.
  static constexpr HookHandler kStub[] = {kHookStub};
  static constexpr HookEntry kTwice[] = {{HookId::HOOK_POST_LOGO, kStub}, {HookId::HOOK_POST_LOGO, kStub}};
  static_assert(!HookTableIsWellFormed(kTwice));
}

}  // namespace
}  // namespace vorn::engine
