// Setup's language list on the reference board: the firmware write-protects its own two codes, the
// board answers with setup's nine, and each shows under its own name from the driver's strings.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/platform_languages.h"
#include "core/boot/option_lists.h"
#include "core/hii/hii_protocols.h"
#include "core/hii/language_list.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::engine::testing {
namespace {

// The fixture prepares a machine whose "PlatformLangCodes" refuses writes, and registers the built
// strings package with the HII database as the engine's own. The test then installs the board's
// language codes, builds the engine's language list and compares it entry by entry. The order
// matters: names can come from the strings only once the package list has a handle, and the list
// is built after the codes are installed.
constexpr uint32_t kBsRt = efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;

class PlatformLanguageList : public ::testing::Test {
 protected:
  void SetUp() override {
    static constexpr char kFirmwareCodes[] = "en;fr;en-US;fr-FR";
    // sizeof counts the terminating NUL, so the seeded value ends with one.
    machine_.Variables().Seed(u"PlatformLangCodes", efi::kGlobalVariableGuid, kBsRt,
                              std::vector<uint8_t>(kFirmwareCodes, kFirmwareCodes + sizeof kFirmwareCodes));
    machine_.Variables().WriteProtect(u"PlatformLangCodes", efi::kGlobalVariableGuid);

    std::ifstream file(VORN_STRINGS_HPK, std::ios::binary);
    packageList_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The bytes are cast to a package list header below, so a missing or truncated file has to
    // stop here.
    ASSERT_GE(packageList_.size(), sizeof(efi::HiiPackageListHeader)) << VORN_STRINGS_HPK;
    ASSERT_TRUE(HiiLocateProtocols().ok());
    efi::HiiHandle handle = nullptr;
    ASSERT_EQ(Hii().database->NewPackageList(Hii().database,
                                             reinterpret_cast<const efi::HiiPackageListHeader*>(packageList_.data()),
                                             machine_.Image(), &handle),
              efi::status::kSuccess);
    SetEngineHiiHandle(handle);
  }
  void TearDown() override {
    // The list and the HII state are globals that outlive this machine.
    EngineLanguageList().clear();
    ResetHiiState();
  }

  testfw::Machine machine_;
  std::vector<uint8_t> packageList_;
};

TEST_F(PlatformLanguageList, ShowsEveryLanguageOfSetupInItsOwnWords) {
  board::PlatformLanguageCodes codes;
  ASSERT_TRUE(codes.Install());
  LanguageListBuild();

  // Order counts as well as content, because entries are compared by index. None of the firmware's
  // short codes, "en" and "fr", may appear.
  const std::vector<std::pair<std::string, std::u16string>> expected = {
      {"en-US", u"English"}, {"fr-FR", u"Français"}, {"zh-cht", u"繁體中文"},
      {"chs", u"简体中文"},  {"ja-JP", u"日本語"},   {"de-DE", u"Deutsch"},
      {"es-ES", u"Español"}, {"ru-RU", u"Русский"},  {"ko-KR", u"한국어"}};
  const auto& list = EngineLanguageList();
  // A fatal check, since the loop indexes expected by the list's own size.
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].code, expected[i].first);
    EXPECT_EQ(list[i].name, expected[i].second) << list[i].code;
  }
}

}  // namespace
}  // namespace vorn::engine::testing
