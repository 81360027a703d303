// The driver's own package list, as the build writes it, read back through the HII database: every
// language holds every string under its fixed token, and a string reads by name in any language.
#include "resources/string_tokens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/machine.h"

namespace vorn {
namespace {

constexpr const char* kLanguages[] = {"en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"};

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DriverStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    packageList_ = ReadFile(VORN_STRINGS_HPK);
    ASSERT_GE(packageList_.size(), sizeof(efi::HiiPackageListHeader)) << VORN_STRINGS_HPK;
    auto database = fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid);
    auto strings = fw::LocateProtocol<efi::HiiStringProtocol>(efi::kHiiStringProtocolGuid);
    ASSERT_TRUE(database.ok() && strings.ok());
    database_ = *database;
    strings_ = *strings;
    const auto* header = reinterpret_cast<const efi::HiiPackageListHeader*>(packageList_.data());
    ASSERT_EQ(header->packageLength, packageList_.size());
    EXPECT_TRUE(header->packageListGuid == strings::kPackageListGuid);
    ASSERT_EQ(database_->NewPackageList(database_, header, machine_.Image(), &handle_), status::kSuccess);
  }
  void TearDown() override {
    if (handle_ != nullptr) {
      EXPECT_EQ(database_->RemovePackageList(database_, handle_), status::kSuccess);
    }
  }

  // The string in exactly that language, or the status that says why there is none.
  Result<std::u16string> Get(const char* language, efi::StringId token) {
    uintptr_t size = 0;
    Status got = strings_->GetString(strings_, language, handle_, token, nullptr, &size, nullptr);
    if (got != status::kBufferTooSmall) return Fail(got);
    std::u16string text(size / sizeof(char16_t), u'\0');
    got = strings_->GetString(strings_, language, handle_, token, text.data(), &size, nullptr);
    if (got != status::kSuccess) return Fail(got);
    text.resize(size / sizeof(char16_t) - 1);
    return text;
  }

  testfw::Machine machine_;
  std::vector<uint8_t> packageList_;
  efi::HiiDatabaseProtocol* database_ = nullptr;
  efi::HiiStringProtocol* strings_ = nullptr;
  efi::HiiHandle handle_ = nullptr;
};

TEST_F(DriverStrings, ReadByNameInEnglishAndFrench) {
  struct Case {
    efi::StringId token;
    std::u16string english;
    std::u16string french;
  };
  const Case cases[] = {
      {strings::kLanguageName, u"English", u"Français"},
      {strings::kButtonCancel, u"Cancel", u"Annuler"},
      {strings::kAtaSataPort, u"SATA %d", u"SATA %d"},
      {strings::kBootMenuLegend,
       u"↑ and ↓ to move selection\r\nENTER to select boot device\r\nESC to boot using defaults",
       u"↑ et ↓ pour changer la sélection\r\nENTRÉE pour démarrer le périphérique choisi\r\n"
       u"ÉCHAP pour démarrer selon l'ordre par défaut"},
      {strings::kDriveMasterPasswordHint, u"Press ESC To Enter Master Password",
       u"Appuyez sur Échap pour saisir le mot de passe maître"},
      {strings::kOcProfileUnavailableText,
       u"Please ensure that USB flash drive with corresponding \nfiles is plugged in, and try again.",
       u"Branchez une clé USB contenant les fichiers \nvoulus, puis réessayez."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get("en-US", c.token).value_or(u"(none)"), c.english) << c.token;
    EXPECT_EQ(Get("fr-FR", c.token).value_or(u"(none)"), c.french) << c.token;
  }
  EXPECT_EQ(Get("en-US", strings::kEmptyText).value_or(u"(none)"), u"");
}

TEST_F(DriverStrings, EveryLanguageHasEveryTokenAndNamesItself) {
  std::string languages(256, '\0');
  uintptr_t size = languages.size();
  ASSERT_EQ(strings_->GetLanguages(strings_, handle_, languages.data(), &size), status::kSuccess);
  EXPECT_STREQ(languages.c_str(), "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR");

  EXPECT_EQ(Get("ja-JP", strings::kLanguageName).value_or(u"(none)"), u"日本語");
  EXPECT_EQ(Get("ru-RU", strings::kLanguageName).value_or(u"(none)"), u"Русский");
  for (const char* language : kLanguages) {
    // Tokens around the gaps that skip blocks stand for, and the last one.
    for (efi::StringId token : {strings::kSetupTitleLine, strings::kDeviceTypeFloppy, strings::kDriveLocked,
                                strings::kDriveMasterPasswordHint})
      EXPECT_TRUE(Get(language, token).ok()) << language << " " << token;
    EXPECT_EQ(Get(language, 2).status(), status::kNotFound) << language;
    EXPECT_EQ(Get(language, strings::kDriveMasterPasswordHint + 1).status(), status::kNotFound) << language;
  }
  // Every language reads in its own words.
  EXPECT_EQ(Get("de-DE", strings::kButtonCancel).value_or(u"(none)"), u"Abbrechen");
  EXPECT_EQ(Get("ko-KR", strings::kButtonCancel).value_or(u"(none)"), u"취소");
}

}  // namespace
}  // namespace vorn
