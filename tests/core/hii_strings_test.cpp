/*
 * Checks how the engine reads, writes, measures and draws strings held in HII package lists, and
 * how the platform language steers those reads. The fixture owns a machine; a test usually seeds
 * PlatformLang, adds a list with one string table per language, then calls the engine and compares
 * with what the simulated database holds. Language, string and width caches live outside the
 * fixture, so the state is reset on both sides of a test. Within a test the order of seeding and
 * reading matters, because a language once read is kept.
 */
#include "core/hii/hii_strings.h"

#include <gtest/gtest.h>

#include "core/hii/hii_protocols.h"
#include "core/hii/languages.h"
#include "core/hii/text_measure.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::engine {
namespace {

constexpr efi::Guid kListGuid = {0x4A3B2C1D, 0x0E0F, 0x4011, {0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7, 0x08, 0x19}};
constexpr efi::StringId kTitle = 1;
// The French table leaves this id out, which forces the fallback to English.
constexpr efi::StringId kOnlyEnglish = 2;
constexpr uint32_t kLangAttributes =
    efi::variable_attribute::kNonVolatile | efi::variable_attribute::kBootServiceAccess;

class HiiStringsTest : public ::testing::Test {
 protected:
  // The caches outlive the machine, so a language or handle left by one test would otherwise
  // answer in the next. TearDown runs while the machine member still exists.
  void SetUp() override { ResetHiiState(); }
  void TearDown() override { ResetHiiState(); }

  void SetPlatformLang(const std::string& code) {
    // The variable holds narrow text with its terminating NUL, which is part of the stored size:
    // "fr-FR" is six bytes.
    std::vector<uint8_t> value(code.begin(), code.end());
    value.push_back(0);
    machine.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, kLangAttributes, value);
  }
  // The order of the tables is kept in the list and matters where a read falls back to the first
  // language.
  efi::HiiHandle AddList(const testfw::LanguageTables& tables) {
    return machine.Hii().Add(testfw::PackageListBuilder(kListGuid).Strings(tables).Build()).value();
  }

  testfw::Machine machine;
};

TEST_F(HiiStringsTest, FetchFollowsTheLanguageFallbacks) {
  SetPlatformLang("fr-FR");
  const efi::HiiHandle list =
      AddList({{"en-US", {{kTitle, u"Main"}, {kOnlyEnglish, u"Exit"}}}, {"fr-FR", {{kTitle, u"Principal"}}}});
  // This makes the list the one EnginePackage() returns, so the same string can be read through
  // either handle.
  SetEngineHiiHandle(list);

  EXPECT_EQ(HiiStringGet(list, kTitle), u"Principal");
  EXPECT_EQ(HiiStringGet(EnginePackage(), kTitle), u"Principal");
  EXPECT_EQ(HiiStringGet(list, kTitle, u"en-US"), u"Main");
  // Missing in French: English through the fallback chain.
  EXPECT_EQ(HiiStringGet(list, kOnlyEnglish), u"Exit");
  EXPECT_EQ(HiiStringGet(list, 77), std::nullopt);

  // The platform language is read once: a later change does not move the engine's strings.
  SetPlatformLang("en-US");
  EXPECT_EQ(HiiStringGet(list, kTitle), u"Principal");
}

TEST_F(HiiStringsTest, ThePlatformLanguageAndItsCaches) {
  const efi::HiiHandle list = AddList({{"en-US", {{kTitle, u"Main"}}}, {"fr-FR", {{kTitle, u"Principal"}}}});
  // No PlatformLang: nothing without a language of the caller's.
  EXPECT_EQ(HiiStringGet(list, kTitle), std::nullopt);
  EXPECT_EQ(HiiStringGet(list, kTitle, u"en-US"), u"Main");

  // A value longer than the cache is used this once and read again next time.
  SetPlatformLang(std::string(45, 'q'));
  // Forty-five letters name no language in the list, so English answers. Had this value been
  // cached, the read after the change to "fr-FR" would still give "Main".
  EXPECT_EQ(HiiStringGet(list, kTitle), u"Main");
  SetPlatformLang("fr-FR");
  EXPECT_EQ(HiiStringGet(list, kTitle), u"Principal");

  // The library's own view falls back to "en-US" and is read again only when refreshed.
  ResetHiiState();
  machine.Variables().Erase(u"PlatformLang", efi::kGlobalVariableGuid);
  // With the variable erased the fallback itself is cached, which is why the same call still says
  // "en-US" after "fr-FR" is seeded. Passing true forces a new read.
  EXPECT_EQ(GetPlatformLanguage(false), "en-US");
  SetPlatformLang("fr-FR");
  EXPECT_EQ(GetPlatformLanguage(false), "en-US");
  EXPECT_EQ(GetPlatformLanguage(true), "fr-FR");
}

TEST_F(HiiStringsTest, BestReadFallsBackToThePackagesFirstLanguage) {
  SetPlatformLang("ja-JP");
  const efi::HiiHandle list = AddList({{"de-DE", {{kTitle, u"Haupt"}}}, {"es-ES", {{kTitle, u"Principal"}}}});
  char16_t buffer[32];
  uintptr_t size = sizeof buffer;
  // Neither table matches "ja-JP" and there is no English one, so the first table, German,
  // supplies the text.
  ASSERT_EQ(HiiGetStringBest(list, kTitle, size, buffer), status::kSuccess);
  EXPECT_EQ(std::u16string(buffer), u"Haupt");
  size = sizeof buffer;
  // "es-MX" has no table of its own; the shared "es" leads to "es-ES", although German comes first
  // in the list.
  ASSERT_EQ(HiiGetStringInLanguage(list, kTitle, "es-MX", size, buffer), status::kSuccess);
  EXPECT_EQ(std::u16string(buffer), u"Principal");
  // Sizes are in bytes, so 2 leaves room for a single UTF-16 unit. The failed call writes back the
  // size it needs: five letters and the terminator, 12 bytes.
  size = 2;
  EXPECT_EQ(HiiGetStringToBuffer(list, kTitle, size, buffer), status::kBufferTooSmall);
  EXPECT_EQ(size, sizeof(u"Haupt"));
}

TEST_F(HiiStringsTest, SetOrAddWritesTheBestMatchingLanguage) {
  const efi::HiiHandle list = AddList({{"en-US", {{kTitle, u"Main"}}}, {"fr-FR", {{kTitle, u"Principal"}}}});
  // An existing id is changed in place and returned. "fr-CA" has no table, so the write goes to
  // "fr-FR" and the English text stays.
  EXPECT_EQ(HiiSetOrAddString(list, kTitle, u"fr-CA", u"Accueil"), kTitle);
  EXPECT_EQ(machine.Hii().String(list, kTitle, "fr-FR").value(), u"Accueil");
  EXPECT_EQ(machine.Hii().String(list, kTitle, "en-US").value(), u"Main");

  // Id 0 asks for a new string. "en-GB" lands in the "en-US" table, and the id must differ from
  // the one already in use.
  const efi::StringId added = HiiSetOrAddString(list, 0, u"en-GB", u"Added");
  ASSERT_NE(added, kNoStringToken);
  EXPECT_NE(added, kTitle);
  EXPECT_EQ(machine.Hii().String(list, added, "en-US").value(), u"Added");

  // No table shares the "de" part, so the call returns no token instead of choosing some other
  // language.
  EXPECT_EQ(HiiSetOrAddString(list, kTitle, u"de-DE", u"Haupt"), kNoStringToken);
}

TEST_F(HiiStringsTest, AddInEveryLanguageStartsAgainWhenOneRefuses) {
  const efi::HiiHandle list = AddList({{"en-US", {{kTitle, u"Main"}}}, {"fr-FR", {{kTitle, u"Principal"}}}});
  const std::vector<std::string> known = {"en-US", "fr-FR"};
  const efi::StringId token = HiiAddStringAllLanguages(list, u"Disk 1", known);
  ASSERT_NE(token, kNoStringToken);
  EXPECT_EQ(machine.Hii().String(list, token, "en-US").value(), u"Disk 1");
  EXPECT_EQ(machine.Hii().String(list, token, "fr-FR").value(), u"Disk 1");

  // The package has no German yet: setting it fails, so German leads a second attempt, which adds
  // a package of its own and then sets the others under the new token.
  const std::vector<std::string> withGerman = {"en-US", "de-DE", "fr-FR"};
  const efi::StringId second = HiiAddStringAllLanguages(list, u"Disk 2", withGerman);
  ASSERT_NE(second, kNoStringToken);
  // The abandoned first attempt had already added the English string and used up token + 1, so the
  // token of the second attempt is higher still.
  EXPECT_GT(second, token + 1);
  for (const std::string& language : withGerman)
    EXPECT_EQ(machine.Hii().String(list, second, language).value(), u"Disk 2") << language;

  EXPECT_EQ(HiiAddStringAllLanguages(reinterpret_cast<efi::HiiHandle>(0x99), u"x", known), kNoStringToken);
}

TEST_F(HiiStringsTest, DisplayWidthInNineteenthsOfAColumn) {
  EXPECT_EQ(StringDisplayWidth(u"AB"), 38u);
  EXPECT_EQ(StringDisplayWidth(u"\u4E2D"), 38u);  // one wide glyph: two columns
  // The widths add up glyph by glyph: 19 + 38 + 19 = 76, two narrow letters around one that takes
  // two columns.
  EXPECT_EQ(StringDisplayWidth(u"A\u4E2DB"), 76u);
  EXPECT_EQ(StringDisplayWidth(u""), 0u);
  // Measured again from the cache, with the same answer.
  EXPECT_EQ(StringDisplayWidth(u"BA"), 38u);

  // Without the reset the widths of A and B would come from the cache, and the failing allocation
  // would not be met. A failed measurement counts as width 0.
  ResetHiiState();
  machine.FailAllocation(1);
  EXPECT_EQ(StringDisplayWidth(u"AB"), 0u);
}

TEST_F(HiiStringsTest, TextRenderedIntoABitmapOfItsOwnSize) {
  const efi::BltPixel white{0xFF, 0xFF, 0xFF, 0}, blue{0x80, 0, 0, 0};
  // Two narrow glyphs of 8 by 19 pixels give the 16 by 19 bitmap expected below.
  auto image = HiiStringToImageBlt(u"Hi", white, blue);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 16u);
  EXPECT_EQ(image->height, 19u);
  EXPECT_EQ(image->pitch, image->width);
  size_t ink = 0, paper = 0;
  // Pitch equals width, so the rows follow each other without a gap and one index covers the whole
  // bitmap.
  for (uint32_t i = 0; i < image->width * image->height; ++i) {
    const efi::BltPixel& p = image->bitmap.get()[i];
    ink += p.blue == 0xFF && p.green == 0xFF;
    paper += p.blue == 0x80 && p.green == 0;
  }
  EXPECT_GT(ink, 0u);
  EXPECT_GT(paper, 0u);
  // The two tests on blue exclude each other, so a sum of 16 * 19 = 304 means that no pixel has a
  // third colour.
  EXPECT_EQ(ink + paper, size_t(image->width) * image->height);
}

TEST(HiiLocate, FailsOnAMachineWithoutHii) {
  testfw::Machine machine(testfw::Machine::Options{.withHii = false});
  // This test does without the fixture, so it has to reset the shared state itself, here and at
  // the end.
  ResetHiiState();
  EXPECT_EQ(HiiLocateProtocols().status(), status::kNotFound);
  EXPECT_EQ(HiiStringGet(nullptr, 1, u"en-US"), std::nullopt);
  EXPECT_EQ(HiiSetOrAddString(nullptr, 1, u"en-US", u"x"), kNoStringToken);
  EXPECT_EQ(StringDisplayWidth(u"AB"), 0u);
  ResetHiiState();
}

}  // namespace
}  // namespace vorn::engine
