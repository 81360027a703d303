#include "core/hii/languages.h"

#include <gtest/gtest.h>

#include "core/input/key_read.h"

namespace vorn::engine {
namespace {

TEST(Languages, BestSupportedLanguage) {
  struct Case {
    std::string_view supported;
    std::initializer_list<std::string_view> candidates;
    std::optional<std::string> best;
  };
  const Case cases[] = {
      {"en-US;fr-FR", {"fr-CA"}, "fr-FR"},
      {"de-DE;fr-FR", {"en-US"}, std::nullopt},
      {"en-GB;en-US;fr-FR", {"en-US"}, "en-US"},                 // exact wins over an earlier partial match
      {"en-GB;en-AU;fr-FR", {"en-US"}, "en-AU"},                 // among partial matches the last is kept
      {"en-US;en-GB", {"en"}, "en-US"},                          // "en" picks the first entry beginning with it
      {"fr;de", {"fr-FR"}, "fr"},                                // the entry ends where the candidate has its '-'
      {"zh-Hans;en-US", {"ja-JP", "zh-Hans;en-US"}, "zh-Hans"},  // a whole list: its first language
      {"fr-FR", {"", "fr-FR"}, "fr-FR"},
      {"", {"en-US"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GetBestSupportedLanguage(c.supported, c.candidates), c.best) << c.supported;
}

TEST(KeyRead, ShiftStatesMatchPairsAsEitherKey) {
  namespace s = efi::shift_state;
  struct Case {
    uint32_t actual, wanted;
    bool matches;
  };
  const Case cases[] = {
      {s::kLeftShift, s::kLeftShift | s::kRightShift, true},
      {s::kLeftShift, s::kRightShift, false},
      {s::kLeftAlt | s::kRightControl, s::kValid | s::kLeftAlt | s::kRightControl, true},
      {s::kValid | s::kLeftControl, s::kLeftControl | s::kRightControl, true},
      {s::kLeftShift | s::kLeftAlt, s::kLeftShift | s::kRightShift, false},  // Alt was not wanted
      {0, s::kLeftShift | s::kRightShift, false},
      {s::kRightLogo | s::kMenu, s::kLeftLogo | s::kRightLogo | s::kMenu, true},
      {s::kRightLogo, s::kLeftLogo | s::kRightLogo | s::kMenu, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftStateMatches(c.actual, c.wanted), c.matches) << std::hex << c.actual << " " << c.wanted;
}

}  // namespace
}  // namespace vorn::engine
