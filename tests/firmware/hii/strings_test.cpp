/*
 * Tests the string service through its protocol table and through the C++ calls, on a fresh
 * Machine in each test. Most lists come from PackageListBuilder, either from plain tables of
 * strings or from packages written block by block with StringBlockWriter. The tests cover reading
 * with size queries, language lists, parsing and writing back, refusal of malformed packages, and
 * new ids across languages. Several export a list and add it again, which shows that changes reach
 * the stored bytes and not just the parsed form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/hii/string_blocks.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

const efi::Guid kListGuid = {0x1C9E4A70, 0x58B2, 0x4D1F, {0x93, 0x0A, 0x6E, 0x21, 0xC4, 0x7B, 0x05, 0xD8}};

// Both members are null-like when the setup failed, so the tests check `protocol` before they use
// it.
struct Strings {
  const efi::HiiStringProtocol* protocol;
  efi::HiiHandle list;
};

// English has ids 1 and 2; French 1, 2 and, past a gap, 5.
Strings TwoLanguages(Machine& machine) {
  // The uneven id ranges matter: id 5 exists in French only, and 3 and 4 are described there but
  // hold no text, which separates the two lookup errors.
  const auto list = PackageListBuilder(kListGuid)
                        .Strings({{"en-US", {{1, u"Main"}, {2, u"Boot"}}},
                                  {"fr-FR", {{1, u"Principal"}, {2, u"Démarrage"}, {5, u"Sortie"}}}})
                        .Build();
  const auto protocol = fw::LocateProtocol<efi::HiiStringProtocol>(efi::kHiiStringProtocolGuid);
  const auto added = machine.Hii().Add(list);
  if (!protocol.ok() || !added.ok()) {
    // The function returns a value, so the fatal ASSERT macros cannot be used here; the failure is
    // recorded and an empty result returned.
    ADD_FAILURE() << "the string service or the list is missing";
    return {};
  }
  return {protocol.value(), added.value()};
}

TEST(HiiStrings, GetStringFollowsTheBufferSizeProtocolAndTellsLanguageFromId) {
  Machine machine;
  const Strings s = TwoLanguages(machine);
  ASSERT_NE(s.protocol, nullptr);
  // Five characters of two bytes with the terminator, so 10 bytes.
  const uintptr_t needed = sizeof(u"Boot");

  // First call of the usual pair: a null buffer with size 0 fails, but reports the size needed.
  uintptr_t size = 0;
  EXPECT_EQ(s.protocol->GetString(s.protocol, "en-US", s.list, 2, nullptr, &size, nullptr),
            efi::status::kBufferTooSmall);
  EXPECT_EQ(size, needed);
  char16_t buffer[16] = {};
  // With 8 bytes the four letters would fit and the terminator would not, which must still count
  // as too small.
  size = needed - 2;
  EXPECT_EQ(s.protocol->GetString(s.protocol, "en-US", s.list, 2, buffer, &size, nullptr),
            efi::status::kBufferTooSmall);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(buffer[0], 0) << "nothing is written into a buffer that is too small";
  // A larger buffer than needed is fine; the size comes back as the 10 bytes used, not the 32
  // offered.
  size = sizeof buffer;
  ASSERT_EQ(s.protocol->GetString(s.protocol, "en-US", s.list, 2, buffer, &size, nullptr), efi::status::kSuccess);
  EXPECT_EQ(std::u16string(buffer), u"Boot");
  EXPECT_EQ(size, needed);

  struct Case {
    const char* language;
    efi::StringId id;
    efi::Status expected;
  };
  // The rows ask for an id that some other language holds, or for one that none holds. Id 9 lies
  // past both packages, and id 0 is never valid.
  const Case errors[] = {
      {"de-DE", 1, efi::status::kInvalidLanguage},  // the list has no German
      {"en-US", 5, efi::status::kInvalidLanguage},  // only French has id 5
      {"en", 1, efi::status::kInvalidLanguage},     // languages match whole, not by prefix
      {"en-US", 3, efi::status::kNotFound},         // skipped in French, absent in English
      {"en-US", 9, efi::status::kNotFound},        {"en-US", 0, efi::status::kNotFound},
  };
  for (const Case& c : errors) {
    size = 0;  // the engine's fallback reads a size still 0 as "no such string here"
    EXPECT_EQ(s.protocol->GetString(s.protocol, c.language, s.list, c.id, nullptr, &size, nullptr), c.expected)
        << c.language << " " << c.id;
    // A failed lookup returns before the copy step, so the size must come back untouched.
    EXPECT_EQ(size, 0u) << c.language << " " << c.id;
  }

  // A null buffer that claims room for 4 bytes is an error, not a size query.
  size = 4;
  EXPECT_EQ(s.protocol->GetString(s.protocol, "en-US", s.list, 1, nullptr, &size, nullptr),
            efi::status::kInvalidParameter);
  EXPECT_EQ(s.protocol->GetString(s.protocol, nullptr, s.list, 1, buffer, &size, nullptr),
            efi::status::kInvalidParameter);
  // Once its list is removed the handle is unknown, and a string that was there before gives
  // kNotFound.
  ASSERT_TRUE(machine.Hii().Database().RemovePackageList(s.list).ok());
  size = sizeof buffer;
  EXPECT_EQ(s.protocol->GetString(s.protocol, "en-US", s.list, 1, buffer, &size, nullptr), efi::status::kNotFound);
}

TEST(HiiStrings, LanguagesComeInPackageOrderThroughTheSizeProtocol) {
  Machine machine;
  const Strings s = TwoLanguages(machine);
  ASSERT_NE(s.protocol, nullptr);
  uintptr_t size = 0;
  EXPECT_EQ(s.protocol->GetLanguages(s.protocol, s.list, nullptr, &size), efi::status::kBufferTooSmall);
  // The 11 characters and one terminator, 12 bytes in all.
  ASSERT_EQ(size, sizeof("en-US;fr-FR"));
  // Filled with question marks, so the comparison below passes only if the call wrote the
  // terminator itself.
  std::string languages(size, '?');
  ASSERT_EQ(s.protocol->GetLanguages(s.protocol, s.list, languages.data(), &size), efi::status::kSuccess);
  EXPECT_STREQ(languages.c_str(), "en-US;fr-FR");

  // Secondary languages follow the primary one in a package's language field.
  const auto list =
      PackageListBuilder(kListGuid).Package(StringBlockWriter().Ucs2(u"x").Package("en-US;en-GB;en-AU")).Build();
  // The list has the same GUID as the first one, so it is added under another driver handle.
  const efi::HiiHandle english = machine.Hii().Add(list, machine.Image()).value();
  char secondary[32] = {};
  size = sizeof secondary;
  ASSERT_EQ(s.protocol->GetSecondaryLanguages(s.protocol, english, "en-US", secondary, &size), efi::status::kSuccess);
  // The primary language is left out, and the rest keeps its separators.
  EXPECT_STREQ(secondary, "en-GB;en-AU");
  // The query goes by this list's own primary languages; that the first list has French does not
  // help.
  EXPECT_EQ(s.protocol->GetSecondaryLanguages(s.protocol, english, "fr-FR", secondary, &size),
            efi::status::kInvalidLanguage);
  // The id lookup uses the primary language alone, even though the language field names three.
  EXPECT_EQ(machine.Hii().Strings().Get(english, 1, "en-US").value(), u"x");
}

TEST(HiiStrings, EveryBlockKindParsesAndSurvivesBeingWrittenBack) {
  Machine machine;
  // The payload of an extended block of a kind the parser does not interpret, which it must step
  // over by its length of 3 + 2 = 5 bytes.
  const uint8_t unknownExt[] = {0xAA, 0xBB};
  // The numbers at the right are the ids each block takes. A block that took one id too many or
  // too few would shift all the later ones, which the texts at 8, 9 and 310 would reveal.
  const auto package = StringBlockWriter()
                           .Font(1, 19, efi::font_style::kBold, u"sysdefault")
                           .Ucs2(u"one")                     // 1
                           .Scsu("two \xE9")                 // 2, single-byte, é from the default window
                           .Ucs2s({u"three", u"four"})       // 3, 4
                           .Skip1(2)                         // 5, 6
                           .Duplicate(3)                     // 7 = three
                           .Ext1(0x77, unknownExt)           // no id
                           .ScsusFont(1, {"eight", "nine"})  // 8, 9
                           .Skip2(300)                       // 10 .. 309
                           .Ucs2Font(1, u"last")             // 310
                           .Package("en-US");
  const efi::HiiHandle list = machine.Hii().Add(PackageListBuilder(kListGuid).Package(package).Build()).value();
  HiiStrings& strings = machine.Hii().Strings();

  // Checks texts on both sides of each gap, and the gaps at their edges: 10 and 309 are the first
  // and last ids of the long skip, and 311 is one past the end.
  auto expectTexts = [&](const char* when) {
    const std::pair<efi::StringId, std::u16string> texts[] = {{1, u"one"},  {2, u"two \u00E9"}, {3, u"three"},
                                                              {4, u"four"}, {7, u"three"},      {8, u"eight"},
                                                              {9, u"nine"}, {310, u"last"}};
    for (const auto& [id, text] : texts)
      EXPECT_EQ(strings.Get(list, id, "en-US").value_or(u"<none>"), text) << when << id;
    for (efi::StringId skipped : {5, 6, 10, 309, 311})
      EXPECT_EQ(strings.Get(list, skipped, "en-US").status(), efi::status::kNotFound) << when << skipped;
  };
  expectTexts("parsed: ");

  // The font of a font block comes back with the string; the caller frees it.
  char16_t buffer[8];
  // 16 bytes, enough for "eight" and its terminator, which take 12.
  uintptr_t size = sizeof buffer;
  // Id 8 comes from a multi-string block with font 1, so this also shows that the block's font
  // reaches its strings.
  efi::FontInfo* font = nullptr;
  const efi::HiiStringProtocol* protocol = machine.Hii().StringProtocol();
  ASSERT_EQ(protocol->GetString(protocol, "en-US", list, 8, buffer, &size, &font), efi::status::kSuccess);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->fontSize, 19);
  EXPECT_EQ(font->fontStyle, efi::font_style::kBold);
  EXPECT_EQ(std::u16string(font->fontName), u"sysdefault");
  fw::PoolFree(font);

  // A changed string makes the database write the package anew; it must read back the same.
  ASSERT_TRUE(strings.Set(list, 4, "en-US", u"FOUR").ok());
  EXPECT_EQ(strings.Set(list, 5, "en-US", u"x").status(), efi::status::kNotFound) << "a skipped id has no string";
  // Takes the list as bytes; adding it below parses them again, so the following checks see only
  // what was written.
  const auto exported = machine.Hii().Database().Export(list).value();
  // Another driver handle: one driver may not add two lists of the same GUID.
  const efi::HiiHandle again = machine.Hii().Add(exported, machine.Image()).value();
  EXPECT_EQ(strings.Get(again, 4, "en-US").value(), u"FOUR");
  // The duplicate at id 7 still leads to id 3 after the round trip.
  EXPECT_EQ(strings.Get(again, 7, "en-US").value(), u"three");
  EXPECT_EQ(strings.Get(again, 310, "en-US").value(), u"last");
  // The skip of 300 ids survives too, otherwise "last" would not be at 310.
  EXPECT_EQ(strings.Get(again, 309, "en-US").status(), efi::status::kNotFound);

  // A duplicate names its original: changing the original changes it, changing it leaves the original.
  ASSERT_TRUE(strings.Set(again, 3, "en-US", u"THREE").ok());
  // Only id 3 was set, so the new text at 7 shows that it was written back as a duplicate and not
  // as a copy.
  EXPECT_EQ(strings.Get(again, 7, "en-US").value(), u"THREE");
  ASSERT_TRUE(strings.Set(again, 7, "en-US", u"seven").ok());
  // Setting id 7 gave it a text of its own and cut the tie to id 3.
  EXPECT_EQ(strings.Get(again, 3, "en-US").value(), u"THREE");
}

// Each case breaks one rule of the format. Since every list must be refused, the same GUID serves
// them all, and the database has to be empty at the end.
TEST(HiiStrings, MalformedPackagesAreRefusedWithoutChangingTheDatabase) {
  Machine machine;
  // After the letter only the one byte of the end block remains, too little for a two-byte
  // terminator.
  const uint8_t past[] = {efi::string_block::kStringUcs2, 'a', 0};  // no terminator before the end
  auto withBlocks = [](const StringBlockWriter& blocks) { return blocks.Package("en-US"); };
  // Removes the end block but keeps the header's length true, so the package fails for the missing
  // block and not for a wrong length.
  auto withoutEnd = [&] {
    auto p = withBlocks(StringBlockWriter().Ucs2(u"a"));
    p.pop_back();
    // The length's low byte comes first: 58 bytes become 57, so no borrow from the next byte is
    // needed.
    p[0] -= 1;  // the length follows the bytes
    return p;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> package;
    efi::Status expected;
  };
  // Two cases sit right at a limit. The skip of 0xFFFF ids is valid by itself, and only the text
  // after it goes too far; the short extended block gives its length as 2, below its three header
  // bytes.
  const Case cases[] = {
      {"no end block", withoutEnd(), efi::status::kInvalidParameter},
      {"a string running past the package", withBlocks(StringBlockWriter().Raw(past)), efi::status::kInvalidParameter},
      {"a duplicate of a later id", withBlocks(StringBlockWriter().Duplicate(2).Ucs2(u"b")),
       efi::status::kInvalidParameter},
      {"a duplicate of a skipped id", withBlocks(StringBlockWriter().Skip1(1).Duplicate(1)),
       efi::status::kInvalidParameter},
      {"a tag byte in single-byte text", withBlocks(StringBlockWriter().Scsu("a\x05")), efi::status::kInvalidParameter},
      {"an unknown block", withBlocks(StringBlockWriter().Raw(std::vector<uint8_t>{0x55})),
       efi::status::kInvalidParameter},
      {"ids past 0xFFFF", withBlocks(StringBlockWriter().Skip2(0xFFFF).Ucs2(u"x")), efi::status::kInvalidParameter},
      {"an extended block shorter than its header",
       withBlocks(StringBlockWriter().Raw(std::vector<uint8_t>{0x30, 0x01, 0x02})), efi::status::kInvalidParameter},
  };
  for (const Case& c : cases) {
    const auto list = PackageListBuilder(kListGuid).Package(c.package).Build();
    EXPECT_EQ(machine.Hii().Add(list).status(), c.expected) << c.what;
  }
  // Two packages of one language would give an id two texts.
  const auto twice = PackageListBuilder(kListGuid).Strings("en-US", {{1, u"a"}}).Strings("en-US", {{1, u"b"}}).Build();
  // Each package is well formed by itself, so the refusal has a status of its own.
  EXPECT_EQ(machine.Hii().Add(twice).status(), efi::status::kUnsupported);
  // Covers all the refusals above at once: none of them may leave a list behind.
  EXPECT_TRUE(machine.Hii().Database().ListPackageLists().empty());
}

// Collects the package type and the notification kind of each call, in order.
struct AddLog {
  std::vector<std::pair<uint8_t, efi::HiiDatabaseNotifyType>> calls;
};
// RecordAdd gets no context argument, so it reaches the log through this pointer, which must be
// set for as long as the callback is registered.
AddLog* addLog = nullptr;
efi::Status EFIAPI RecordAdd(uint8_t type, const efi::Guid*, const efi::HiiPackageHeader*, efi::HiiHandle,
                             efi::HiiDatabaseNotifyType kind) {
  addLog->calls.emplace_back(type, kind);
  return efi::status::kSuccess;
}

// Adds a string first in a language the list has, then in one it lacks, and at last checks both
// after an export.
TEST(HiiStrings, NewStringTakesAnIdPastEveryLanguageAndReservesItInTheOthers) {
  Machine machine;
  const Strings s = TwoLanguages(machine);
  ASSERT_NE(s.protocol, nullptr);
  efi::StringId id = 0;
  ASSERT_EQ(s.protocol->NewString(s.protocol, s.list, &id, "en-US", nullptr, u"Exit", nullptr), efi::status::kSuccess);
  // English ends at 2 and French at 5, so the next id free in both is 6.
  EXPECT_EQ(id, 6) << "French already uses ids up to 5";
  HiiStrings& strings = machine.Hii().Strings();
  EXPECT_EQ(strings.Get(s.list, 6, "en-US").value(), u"Exit");
  EXPECT_EQ(strings.Get(s.list, 6, "fr-FR").value(), u"") << "the other languages hold the id, empty";
  // Works because the id holds an empty text in French; a skipped id would be refused.
  EXPECT_TRUE(strings.Set(s.list, 6, "fr-FR", u"Quitter").ok());

  // A language the list lacks gets a package of its own, announced as an added package.
  AddLog log;
  // Set before the registration, because the callback uses the pointer without checking it.
  addLog = &log;
  efi::Handle notify = nullptr;
  const efi::HiiDatabaseProtocol* db = machine.Hii().DatabaseProtocol();
  ASSERT_EQ(db->RegisterPackageNotify(db, efi::package_type::kStrings, nullptr, RecordAdd, efi::hii_notify::kAddPack,
                                      &notify),
            efi::status::kSuccess);
  ASSERT_EQ(s.protocol->NewString(s.protocol, s.list, &id, "de-DE", nullptr, u"Beenden", nullptr),
            efi::status::kSuccess);
  EXPECT_EQ(id, 7);
  // Exactly one call: the German package is announced, while the rewritten English and French ones
  // do not count as added.
  EXPECT_EQ(log.calls, (std::vector<std::pair<uint8_t, efi::HiiDatabaseNotifyType>>{
                           {efi::package_type::kStrings, efi::hii_notify::kAddPack}}));
  EXPECT_EQ(strings.Languages(s.list).value(), "en-US;fr-FR;de-DE");
  EXPECT_EQ(strings.Get(s.list, 7, "de-DE").value(), u"Beenden");
  // The German package starts with ids 1 to 6 skipped, and as id 1 exists in other languages the
  // error names the language.
  EXPECT_EQ(strings.Get(s.list, 1, "de-DE").status(), efi::status::kInvalidLanguage);
  EXPECT_EQ(strings.Get(s.list, 7, "en-US").value(), u"");
  EXPECT_EQ(db->UnregisterPackageNotify(db, notify), efi::status::kSuccess);
  // The log is local to this test, so the pointer is cleared, after the callback has been
  // unregistered.
  addLog = nullptr;

  // What NewString added is in the exported package list.
  const auto exported = machine.Hii().Database().Export(s.list).value();
  // The old list must go first, since the same driver cannot add a second list with this GUID.
  ASSERT_TRUE(machine.Hii().Database().RemovePackageList(s.list).ok());
  const efi::HiiHandle back = machine.Hii().Add(exported).value();
  EXPECT_EQ(strings.Get(back, 6, "fr-FR").value(), u"Quitter");
  EXPECT_EQ(strings.Get(back, 7, "de-DE").value(), u"Beenden");
  // The list came back under a new handle, and the old one stays invalid for NewString too.
  EXPECT_EQ(s.protocol->NewString(s.protocol, s.list, &id, "en-US", nullptr, u"x", nullptr), efi::status::kNotFound);
}

}  // namespace
}  // namespace vorn::testfw
