/*
 * Builds the bytes of HII string packages by appending one block after another to a single vector.
 * The block methods write through a fresh Out() onto the shared blocks_ and return the writer, so
 * calls chain, and the order of the calls decides which id each string gets. The extended blocks
 * meet in Ext, which works out their length field, and Font is an Ext2 block with a payload of its
 * own. Package copies the blocks between a header and an end block and leaves the writer as it
 * was. Arguments are written as given, without a check.
 */
#include "tests/firmware/hii/string_blocks.h"

namespace vorn::testfw {
namespace {

namespace sb = efi::string_block;

// The length field of an extended block counts the block's own header, so these sizes are added to
// the payload's size.
constexpr size_t kExtHeader1 = 3;  // type, kind, u8 length
constexpr size_t kExtHeader2 = 4;  // type, kind, u16 length
constexpr size_t kExtHeader4 = 6;  // type, kind, u32 length
constexpr size_t kLanguageWindowChars = 16;

}  // namespace

StringBlockWriter& StringBlockWriter::Ucs2(std::u16string_view text) {
  Out().U8(sb::kStringUcs2);
  Out().Utf16z(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::Ucs2Font(uint8_t fontId, std::u16string_view text) {
  Out().U8(sb::kStringUcs2Font);
  Out().U8(fontId);
  Out().Utf16z(text);
  return *this;
}

// The zero byte ends the text for a reader, so a zero inside `text` would cut it short and leave
// the rest to be read as blocks.
void StringBlockWriter::Ascii(std::string_view text) {
  Out().Raw(text.data(), text.size());
  Out().U8(0);
}

StringBlockWriter& StringBlockWriter::Scsu(std::string_view text) {
  Out().U8(sb::kStringScsu);
  Ascii(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::ScsuFont(uint8_t fontId, std::string_view text) {
  Out().U8(sb::kStringScsuFont);
  Out().U8(fontId);
  Ascii(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::Duplicate(efi::StringId of) {
  Out().U8(sb::kDuplicate);
  Out().U16(of);
  return *this;
}

StringBlockWriter& StringBlockWriter::Ucs2s(std::initializer_list<std::u16string_view> texts) {
  Out().U8(sb::kStringsUcs2);
  // The count field has 16 bits, so one call can describe at most 0xFFFF texts.
  Out().U16(uint16_t(texts.size()));
  for (auto text : texts) Out().Utf16z(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::Ucs2sFont(uint8_t fontId, std::initializer_list<std::u16string_view> texts) {
  Out().U8(sb::kStringsUcs2Font);
  // The font id comes before the count, the order in which StringPackage reads the two back.
  Out().U8(fontId);
  Out().U16(uint16_t(texts.size()));
  for (auto text : texts) Out().Utf16z(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::Scsus(std::initializer_list<std::string_view> texts) {
  Out().U8(sb::kStringsScsu);
  Out().U16(uint16_t(texts.size()));
  for (auto text : texts) Ascii(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::ScsusFont(uint8_t fontId, std::initializer_list<std::string_view> texts) {
  Out().U8(sb::kStringsScsuFont);
  Out().U8(fontId);
  Out().U16(uint16_t(texts.size()));
  for (auto text : texts) Ascii(text);
  return *this;
}

StringBlockWriter& StringBlockWriter::Skip1(uint8_t count) {
  Out().U8(sb::kSkip1);
  Out().U8(count);
  return *this;
}

StringBlockWriter& StringBlockWriter::Skip2(uint16_t count) {
  Out().U8(sb::kSkip2);
  Out().U16(count);
  return *this;
}

// With Ext1 and two payload bytes the length is 3 + 2 = 5. The field's width limits the payload:
// 252 bytes for Ext1, 65531 for Ext2.
void StringBlockWriter::Ext(uint8_t blockType, size_t headerBytes, uint8_t kind, Bytes payload) {
  const size_t length = headerBytes + payload.size();
  Out().U8(blockType);
  Out().U8(kind);
  if (blockType == sb::kExt1) Out().U8(uint8_t(length));
  if (blockType == sb::kExt2) Out().U16(uint16_t(length));
  if (blockType == sb::kExt4) Out().U32(uint32_t(length));
  Out().Raw(payload.data(), payload.size());
}

StringBlockWriter& StringBlockWriter::Ext1(uint8_t kind, Bytes payload) {
  Ext(sb::kExt1, kExtHeader1, kind, payload);
  return *this;
}

StringBlockWriter& StringBlockWriter::Ext2(uint8_t kind, Bytes payload) {
  Ext(sb::kExt2, kExtHeader2, kind, payload);
  return *this;
}

StringBlockWriter& StringBlockWriter::Ext4(uint8_t kind, Bytes payload) {
  Ext(sb::kExt4, kExtHeader4, kind, payload);
  return *this;
}

// The name "sysdefault" gives a payload of 1 + 2 + 4 + 22 = 29 bytes, and Ext2 then stores the
// length 33.
StringBlockWriter& StringBlockWriter::Font(uint8_t fontId, uint16_t size, uint32_t style, std::u16string_view name) {
  std::vector<uint8_t> payload;
  ByteWriter<std::vector<uint8_t>> out(payload);
  out.U8(fontId);
  out.U16(size);
  out.U32(style);
  out.Utf16z(name);
  return Ext2(sb::kFont, payload);
}

StringBlockWriter& StringBlockWriter::Raw(Bytes bytes) {
  Out().Raw(bytes.data(), bytes.size());
  return *this;
}

std::vector<uint8_t> StringBlockWriter::Package(std::string_view language, efi::StringId languageName,
                                                std::u16string_view languageWindow) const {
  // For "en-US" the header takes 46 + 5 + 1 = 52 bytes; with a single Ucs2(u"x") block of 5 bytes
  // the total is 52 + 5 + 1 = 58.
  const size_t headerSize = sizeof(efi::HiiStringPackageHeader) + language.size() + 1;
  const size_t total = headerSize + blocks_.size() + 1;  // + the end block

  std::vector<uint8_t> out;
  ByteWriter<std::vector<uint8_t>> w(out);
  w.U32(efi::PackageHeaderWord(uint32_t(total), efi::package_type::kStrings));
  w.U32(uint32_t(headerSize));  // the header's size
  w.U32(uint32_t(headerSize));  // the blocks follow it at once
  // The window field has a fixed size: a shorter window is filled up with zeros, a longer one is
  // cut after 16 characters.
  for (size_t i = 0; i < kLanguageWindowChars; ++i) w.U16(i < languageWindow.size() ? uint16_t(languageWindow[i]) : 0);
  w.U16(languageName);
  // The header is written field by field while headerSize comes from sizeof, so padding or another
  // field in the struct would make the two disagree.
  static_assert(sizeof(efi::HiiStringPackageHeader) == 3 * 4 + kLanguageWindowChars * 2 + 2);
  w.Raw(language.data(), language.size());
  w.U8(0);
  w.Raw(blocks_.data(), blocks_.size());
  w.U8(sb::kEnd);
  return out;
}

}  // namespace vorn::testfw
