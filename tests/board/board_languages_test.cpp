// The board's languages: every string of its forms in each of them, and the platform's language
// list that names them all although the firmware protects its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/forms/board_strings.h"
#include "board/platform_languages.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::board {
namespace {

void EFIAPI Nothing(efi::Event, void*) {}

// The CRC the runtime table's header should carry for its present contents.
uint32_t RuntimeTableCrc() {
  efi::RuntimeServices copy = fw::Runtime();
  copy.header.crc32 = 0;
  uint32_t crc = 0;
  fw::Boot().CalculateCrc32(&copy, copy.header.headerSize, &crc);
  return crc;
}

constexpr const char* kSetupLanguages = "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR";

std::map<efi::StringId, std::u16string_view> ByToken(std::span<const TokenText> texts) {
  std::map<efi::StringId, std::u16string_view> out;
  for (const TokenText& entry : texts) {
    EXPECT_TRUE(out.emplace(entry.token, entry.text).second) << "token " << entry.token << " given twice";
  }
  return out;
}

// The print conversions of a text ("%d", "%02x", "%ls" ...), in order.
std::vector<std::u16string> Placeholders(std::u16string_view text) {
  std::vector<std::u16string> out;
  for (size_t at = text.find(u'%'); at != text.npos; at = text.find(u'%', at + 1)) {
    size_t end = at + 1;
    while (end < text.size() && !((text[end] >= u'a' && text[end] <= u'z' && text[end] != u'l') ||
                                  (text[end] >= u'A' && text[end] <= u'Z') || text[end] == u'%'))
      ++end;
    out.emplace_back(text.substr(at, end + 1 - at));
    at = end;
  }
  return out;
}

TEST(BoardLanguages, EveryLanguageHasEveryStringOfTheFormsWithTheSamePlaceholders) {
  const auto languages = BoardLanguages();
  ASSERT_FALSE(languages.empty());
  ASSERT_STREQ(languages[0].code, "en-US");
  const auto english = ByToken(languages[0].texts);
  for (const BoardLanguage& language : languages.subspan(1)) {
    SCOPED_TRACE(language.code);
    const auto texts = ByToken(language.texts);
    for (const auto& [token, text] : english) {
      const auto found = texts.find(token);
      ASSERT_NE(found, texts.end()) << "token " << token << " is missing";
      EXPECT_EQ(found->second.empty(), text.empty()) << "token " << token;
      EXPECT_EQ(Placeholders(found->second), Placeholders(text)) << "token " << token;
    }
    for (const auto& [token, text] : texts)
      EXPECT_TRUE(english.contains(token)) << "token " << token << " is not English";
    EXPECT_NE(texts.at(text::kLanguageName), english.at(text::kLanguageName)) << "a language must name itself";
  }
  EXPECT_EQ(PlatformLanguageCodes::Codes(), kSetupLanguages);
}

class PlatformLanguages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The emulator's firmware: its own two languages, write-protected.
    static constexpr char kFirmwareCodes[] = "en;fr;en-US;fr-FR";
    machine_.Variables().Seed(u"PlatformLangCodes", efi::kGlobalVariableGuid, kAttributes,
                              std::vector<uint8_t>(kFirmwareCodes, kFirmwareCodes + sizeof kFirmwareCodes));
    machine_.Variables().WriteProtect(u"PlatformLangCodes", efi::kGlobalVariableGuid);
    machine_.Variables().Seed(u"PlatformLang", efi::kGlobalVariableGuid, kAttributes, {'e', 'n', '\0'});
  }

  // The variable as a reader sees it through the runtime table, or the status of the read.
  Result<std::string> Read(const char16_t* name, size_t bufferSize = 256) {
    std::string data(bufferSize, '\x7F');
    uintptr_t size = bufferSize;
    uint32_t attributes = 0;
    const efi::Status got = fw::Runtime().GetVariable(reinterpret_cast<const efi::Char16*>(name),
                                                      &efi::kGlobalVariableGuid, &attributes, &size, data.data());
    if (got != efi::status::kSuccess) {
      lastSize_ = size;
      return Fail(got);
    }
    EXPECT_EQ(attributes, kAttributes);
    data.resize(size);
    return data;
  }

  static constexpr uint32_t kAttributes =
      efi::variable_attribute::kBootServiceAccess | efi::variable_attribute::kRuntimeAccess;
  testfw::Machine machine_;
  uintptr_t lastSize_ = 0;
};

TEST_F(PlatformLanguages, ReadsShowEverySetupLanguageWhileTheBoardRunsAndTheFirmwaresAfter) {
  const std::string ours = std::string(kSetupLanguages) + '\0';
  const auto originalGetVariable = fw::Runtime().GetVariable;
  {
    PlatformLanguageCodes codes;
    ASSERT_TRUE(codes.Install());
    EXPECT_EQ(codes.Install().status(), efi::status::kAlreadyStarted);
    EXPECT_EQ(Read(u"PlatformLangCodes").value(), ours);
    EXPECT_EQ(Read(u"PlatformLangCodes", 5).status(), efi::status::kBufferTooSmall);
    EXPECT_EQ(lastSize_, ours.size());
    EXPECT_EQ(Read(u"PlatformLang").value(), std::string("en\0", 3)) << "other variables come from the firmware";
    EXPECT_EQ(fw::Runtime().header.crc32, RuntimeTableCrc()) << "the table is sealed again";
  }
  EXPECT_EQ(fw::Runtime().GetVariable, originalGetVariable);
  EXPECT_EQ(Read(u"PlatformLangCodes").value(), std::string("en;fr;en-US;fr-FR\0", 18));
}

TEST_F(PlatformLanguages, TheFirmwareAnswersAgainOnceBootServicesEnd) {
  const auto originalGetVariable = fw::Runtime().GetVariable;
  PlatformLanguageCodes codes;
  ASSERT_TRUE(codes.Install());
  auto exit = fw::CreateEventInGroup(efi::event_type::kNotifySignal, efi::tpl::kCallback, Nothing,
                                     efi::kEventGroupExitBootServicesGuid);
  ASSERT_TRUE(exit);
  ASSERT_EQ(fw::Boot().SignalEvent(exit->get()), efi::status::kSuccess);
  EXPECT_EQ(fw::Runtime().GetVariable, originalGetVariable);
  EXPECT_EQ(Read(u"PlatformLangCodes").value(), std::string("en;fr;en-US;fr-FR\0", 18));
}

}  // namespace
}  // namespace vorn::board
