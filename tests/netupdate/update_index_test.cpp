#include "netupdate/client/update_index.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn::net {
namespace {

UpdateIndex Parse(std::string_view text) { return ParseUpdateIndex(AsBytes(text.data(), text.size())); }

std::string Entry(int version, std::string_view path, std::string_view date = "21/06/2024") {
  return "<version>\t" + std::to_string(version) + "\r\n<release-date> " + std::string(date) + "\r\n<path>\t" +
         std::string(path) + "\r\n";
}

TEST(UpdateIndex, TheNewestEntryKeepsItsOwnVersionDateAndPath) {
  const UpdateIndex index = Parse(Entry(300, "/pub/a/old.zip", "01/02/2023") +
                                  Entry(500, "/pub/b/new.zip", "3/4/2025") + Entry(400, "/pub/c/mid.zip"));
  ASSERT_EQ(index.entries.size(), 3u);
  EXPECT_EQ(index.newest.version, 500u);
  EXPECT_EQ(index.newest.romPath, u"/pub/b");
  EXPECT_EQ(index.newest.name, u"new.zip");
  EXPECT_EQ(index.newest.day, 3);
  EXPECT_EQ(index.newest.month, 4);
  EXPECT_EQ(index.newest.year, 25);
}

TEST(UpdateIndex, PathsSplitAtTheirLastSeparatorWithinTheirOwnLine) {
  struct Case {
    std::string line;
    std::u16string folder, name;
  };
  const Case cases[] = {
      {"\\pub\\x\\img.zip\r\n", u"\\pub\\x", u"img.zip"},
      {"/pub/x/img.zip\n", u"/pub/x", u"img.zip"},   // no carriage return: nothing lost
      {"/pub/x/img.zip", u"/pub/x", u"img.zip"},     // the file's last line
      {"img.zip\r\n/later/line.zip\r\n", u"", u""},  // no separator on the tag's own line
  };
  for (const Case& c : cases) {
    const UpdateIndex index = Parse("<version> 4100\r\n<release-date> 1/1/2024\r\n<path> " + c.line);
    ASSERT_EQ(index.entries.size(), 1u) << c.line;
    EXPECT_EQ(index.entries[0].romPath, c.folder) << c.line;
    EXPECT_EQ(index.entries[0].name, c.name) << c.line;
  }
}

TEST(UpdateIndex, IncompleteOrMissingEntriesOfferNothingNewer) {
  const UpdateIndex none = Parse("no tags here\r\n");
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(none.newest.version, kNoIndexVersion);
  EXPECT_TRUE(none.newest.name.empty());
  // A newer entry without its path, and one without a file name, are never the one offered.
  const UpdateIndex cut = Parse(Entry(4100, "/pub/a.zip") + Entry(9000, "nofolder") + "<version> 9999\r\n");
  EXPECT_EQ(cut.entries.size(), 2u);
  EXPECT_EQ(cut.newest.version, 4100u);
  EXPECT_EQ(cut.newest.name, u"a.zip");
  EXPECT_TRUE(Parse("").entries.empty());
}

TEST(UpdateIndex, ReadsAtMostTwentyEntries) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += Entry(1000 + i, "/p/f" + std::to_string(i) + ".zip");
  const UpdateIndex index = Parse(text);
  EXPECT_EQ(index.entries.size(), kIndexEntryLimit);
  EXPECT_EQ(index.newest.version, 1019u);
}

}  // namespace
}  // namespace vorn::net
