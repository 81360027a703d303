/*
 * Turns the bytes of a string package into entries indexed by id, and such entries back into
 * bytes. Parse reads the header and lets BlockParser fill entries_, fonts_ and opaque_; the entry
 * of id n sits at index n - 1. Lookups go through Resolve, which follows duplicates, while Set and
 * Append change entries and may add a font. Serialize replays the whole state through a
 * StringBlockWriter. Ids and texts survive that, the exact bytes need not: single-byte texts and
 * multi-string blocks come out as one UCS-2 block per text.
 */
#include "tests/firmware/hii/string_package.h"

#include <algorithm>

#include "tests/firmware/hii/string_blocks.h"

namespace vorn::testfw {
namespace {

namespace sb = efi::string_block;

// Ids have 16 bits and 0 names nothing, which leaves ids 1 to 0xFFFF.
constexpr size_t kMaxIds = 0xFFFF;
constexpr size_t kLanguageWindowChars = 16;
constexpr size_t kMaxSkipRun = 0xFFFF;

// Single-byte text holds no tag bytes here: they switch windows, which no package of ours needs.
bool IsScsuTag(uint8_t byte) {
  // Tab, line feed and carriage return (0x09, 0x0A, 0x0D) are left out on purpose of the ranges:
  // they stand for themselves, and 0x00 ends the text.
  return (byte >= 0x01 && byte <= 0x08) || byte == 0x0B || byte == 0x0C || (byte >= 0x0E && byte <= 0x1F);
}

Failure Malformed() { return Fail(status::kInvalidParameter); }

}  // namespace

// Walks the blocks of one package into its entries, fonts and kept extended blocks.
class StringPackage::BlockParser {
 public:
  // Keeps references only, so both must outlive the parser, and `in` must already stand at the
  // first block.
  BlockParser(StringPackage& package, ByteReader& in) : package_(package), in_(in) {}

  // The end block is the one way to succeed: running out of bytes before it makes the read of the
  // next type fail.
  Result<void> Run() {
    for (;;) {
      const uint8_t type = TRY(in_.U8());
      if (type == sb::kEnd) return Ok();
      TRY(Block(type));
    }
  }

 private:
  // For the font variants the font id is read while the argument is evaluated, before the callee
  // reads the count or text that follows it.
  Result<void> Block(uint8_t type) {
    switch (type) {
      case sb::kStringScsu: return ScsuText(std::nullopt);
      case sb::kStringScsuFont: return ScsuText(TRY(in_.U8()));
      case sb::kStringsScsu: return Many(std::nullopt, &BlockParser::ScsuText);
      case sb::kStringsScsuFont: return Many(TRY(in_.U8()), &BlockParser::ScsuText);
      case sb::kStringUcs2: return Ucs2Text(std::nullopt);
      case sb::kStringUcs2Font: return Ucs2Text(TRY(in_.U8()));
      case sb::kStringsUcs2: return Many(std::nullopt, &BlockParser::Ucs2Text);
      case sb::kStringsUcs2Font: return Many(TRY(in_.U8()), &BlockParser::Ucs2Text);
      case sb::kDuplicate: return Duplicate(TRY(in_.U16()));
      case sb::kSkip1: return Skip(TRY(in_.U8()));
      case sb::kSkip2: return Skip(TRY(in_.U16()));
      case sb::kExt1: return Extended(type, 1);
      case sb::kExt2: return Extended(type, 2);
      case sb::kExt4: return Extended(type, 4);
      default: return Malformed();
    }
  }

  Result<void> Add(Entry entry) {
    // Each entry takes the next id, so this keeps ids within 16 bits: after a skip of 0xFFFF ids a
    // single further text is refused.
    if (package_.entries_.size() >= kMaxIds) return Malformed();
    package_.entries_.push_back(std::move(entry));
    return Ok();
  }

  Result<void> Ucs2Text(std::optional<uint8_t> font) {
    Entry entry{.kind = Entry::Kind::Text, .text = TRY(in_.Utf16z()), .fontId = font};
    return Add(std::move(entry));
  }

  Result<void> ScsuText(std::optional<uint8_t> font) {
    Entry entry{.kind = Entry::Kind::Text, .fontId = font};
    for (uint8_t byte = TRY(in_.U8()); byte != 0; byte = TRY(in_.U8())) {
      if (IsScsuTag(byte)) return Malformed();
      // The byte is unsigned, so 0xE9 becomes U+00E9 without sign extension.
      entry.text.push_back(char16_t(byte));
    }
    return Add(std::move(entry));
  }

  Result<void> Many(std::optional<uint8_t> font, Result<void> (BlockParser::*one)(std::optional<uint8_t>)) {
    // A count of 0 is accepted and adds no id.
    const uint16_t count = TRY(in_.U16());
    for (uint16_t i = 0; i < count; ++i) TRY((this->*one)(font));
    return Ok();
  }

  // A duplicate names an earlier id that holds a text, so resolving one never loops.
  Result<void> Duplicate(efi::StringId of) {
    // Only ids already in entries_ can be named, so Duplicate(2) as the first block fails even
    // when a second string follows.
    if (of == 0 || of > package_.entries_.size() || package_.Resolve(of) == nullptr) return Malformed();
    return Add(Entry{.kind = Entry::Kind::Duplicate, .duplicateOf = of});
  }

  Result<void> Skip(size_t count) {
    if (package_.entries_.size() + count > kMaxIds) return Malformed();
    // The entries added by resize are default ones, whose kind is Skipped.
    package_.entries_.resize(package_.entries_.size() + count);
    return Ok();
  }

  Result<void> Extended(uint8_t type, size_t lengthBytes) {
    // Run has already consumed the type byte, and the block's length counts from that byte.
    const size_t start = in_.Offset() - 1;
    const uint8_t kind = TRY(in_.U8());
    size_t length = 0;
    if (lengthBytes == 1) length = TRY(in_.U8());
    if (lengthBytes == 2) length = TRY(in_.U16());
    if (lengthBytes == 4) length = TRY(in_.U32());
    const size_t header = in_.Offset() - start;
    // Without this check, length - header would wrap around for a length below 3, 4 or 6, the
    // header sizes of the three widths.
    if (length < header) return Malformed();
    ByteReader body(TRY(in_.Take(length - header)));
    if (type == sb::kExt2 && kind == sb::kFont) return FontBlock(body);
    const Bytes whole = in_.Whole().subspan(start, length);
    // The position is the number of ids described so far: a block that follows id 7 gets position
    // 7 and is written before the entry at index 7, which is id 8.
    package_.opaque_.push_back({package_.entries_.size(), std::vector<uint8_t>(whole.begin(), whole.end())});
    return Ok();
  }

  Result<void> FontBlock(ByteReader& body) {
    StringFont font{};
    font.id = TRY(body.U8());
    font.size = TRY(body.U16());
    font.style = TRY(body.U32());
    font.name = TRY(body.Utf16z());
    auto& fonts = package_.fonts_;
    // A later definition of a font id replaces the earlier one, so fonts_ holds at most one font
    // per id after parsing.
    std::erase_if(fonts, [&](const StringFont& f) { return f.id == font.id; });
    fonts.push_back(std::move(font));
    return Ok();
  }

  StringPackage& package_;
  ByteReader& in_;
};

StringPackage::StringPackage(std::string language, efi::StringId languageName)
    : language_(std::move(language)), languageName_(languageName) {}

Result<StringPackage> StringPackage::Parse(Bytes package) {
  ByteReader in(package);
  const efi::HiiPackageHeader header{TRY(in.U32())};
  // The length in the header must equal the bytes given, neither more nor fewer.
  if (header.Type() != efi::package_type::kStrings || header.Length() != package.size()) return Malformed();
  const uint32_t headerSize = TRY(in.U32());
  const uint32_t stringInfoOffset = TRY(in.U32());
  std::u16string window;
  for (size_t i = 0; i < kLanguageWindowChars; ++i) window.push_back(char16_t(TRY(in.U16())));
  while (!window.empty() && window.back() == 0) window.pop_back();
  const efi::StringId languageName = TRY(in.U16());
  // At this point the fixed fields, 46 bytes, are read. A smaller header size would make the
  // subtraction below wrap, a larger one than the package would reach past its end.
  if (headerSize < in.Offset() || headerSize > package.size()) return Malformed();
  ByteReader languageField(package.subspan(in.Offset(), headerSize - in.Offset()));
  StringPackage out(TRY(languageField.Asciiz()), languageName);
  out.languageWindow_ = std::move(window);
  // Subtracting what the reader left gives the offset where the language text ended. With a header
  // size of 56 and 4 bytes left over, blocks may start at 52 or later, but not inside the language
  // text.
  if (out.Primary().empty() || stringInfoOffset < headerSize - languageField.Remaining()) return Malformed();

  TRY(in.Seek(stringInfoOffset));
  BlockParser parser(out, in);
  // Whatever status a failed block carries, the caller sees kInvalidParameter.
  if (!parser.Run()) return Malformed();
  return out;
}

std::string_view StringPackage::Primary() const {
  const std::string_view field(language_);
  return field.substr(0, field.find(';'));
}

std::string_view StringPackage::Secondary() const {
  const std::string_view field(language_);
  const size_t semicolon = field.find(';');
  return semicolon == std::string_view::npos ? std::string_view() : field.substr(semicolon + 1);
}

// Terminates because a duplicate points to a lower id: the parser refuses other ones, and Set and
// Append create texts only. Id 0, an id past the end and a skipped id give null.
const StringPackage::Entry* StringPackage::Resolve(efi::StringId id) const {
  while (id != 0 && id <= entries_.size()) {
    const Entry& entry = entries_[id - 1];
    if (entry.kind != Entry::Kind::Duplicate) return entry.kind == Entry::Kind::Text ? &entry : nullptr;
    id = entry.duplicateOf;
  }
  return nullptr;
}

const std::u16string* StringPackage::Text(efi::StringId id) const {
  const Entry* entry = Resolve(id);
  return entry == nullptr ? nullptr : &entry->text;
}

// Takes the font from the resolved entry, so a duplicate shows its original's font. A font id
// without a definition in fonts_ gives null, like no font at all.
const StringFont* StringPackage::FontOf(efi::StringId id) const {
  const Entry* entry = Resolve(id);
  if (entry == nullptr || !entry->fontId) return nullptr;
  for (const StringFont& font : fonts_)
    if (font.id == *entry->fontId) return &font;
  return nullptr;
}

// Reuses the id of an equal face, comparing size, style and name but not the id in `face`.
// Otherwise it adds the face one past the highest id: 0 when there are no fonts, 2 when the only
// font is 1.
std::optional<uint8_t> StringPackage::FontIdFor(const StringFont* face) {
  if (face == nullptr) return std::nullopt;
  int highest = -1;
  for (const StringFont& font : fonts_) {
    if (font.SameFace(*face)) return font.id;
    highest = std::max<int>(highest, font.id);
  }
  if (highest == 0xFF) return std::nullopt;  // every font id is taken: the text goes without
  StringFont added = *face;
  added.id = uint8_t(highest + 1);
  fonts_.push_back(added);
  return added.id;
}

// Without a face the text keeps the font it had, which for a duplicate is the font of its
// original. Resolve only answers whether a text exists; the entry replaced is that of `id` itself,
// so the original of a duplicate stays unchanged.
bool StringPackage::Set(efi::StringId id, std::u16string text, const StringFont* face) {
  const Entry* resolved = Resolve(id);
  if (resolved == nullptr) return false;
  std::optional<uint8_t> font = face != nullptr ? FontIdFor(face) : resolved->fontId;
  // A non-null result from Resolve proves that id lies between 1 and the entry count, so the index
  // is in range.
  Entry& entry = entries_[id - 1];
  entry = Entry{.kind = Entry::Kind::Text, .text = std::move(text), .fontId = font};
  return true;
}

// `id` must be above IdCount(), since resize would otherwise drop entries. With two ids present
// and id 6, resize(5) adds skips for 3, 4 and 5, and the text becomes the sixth entry.
void StringPackage::Append(efi::StringId id, std::u16string text, const StringFont* face) {
  const std::optional<uint8_t> font = FontIdFor(face);
  entries_.resize(id - 1);
  entries_.push_back(Entry{.kind = Entry::Kind::Text, .text = std::move(text), .fontId = font});
}

void StringPackage::WriteBlocks(StringBlockWriter& out) const {
  // Fonts go first, so each definition precedes the strings that name it.
  for (const StringFont& font : fonts_) out.Font(font.id, font.size, font.style, font.name);
  auto opaque = opaque_.begin();
  // Relies on opaque_ being in ascending order of position, which holds because the parser appends
  // the blocks as it meets them.
  auto flushOpaque = [&](size_t upTo) {
    for (; opaque != opaque_.end() && opaque->position <= upTo; ++opaque) out.Raw(opaque->block);
  };
  for (size_t i = 0; i < entries_.size();) {
    flushOpaque(i);
    const Entry& entry = entries_[i];
    switch (entry.kind) {
      case Entry::Kind::Skipped: {
        size_t run = 1;
        while (i + run < entries_.size() && run < kMaxSkipRun && entries_[i + run].kind == Entry::Kind::Skipped) ++run;
        out.Skip(uint16_t(run));
        i += run;
        // Goes on with the loop, past the ++i below, because i has already moved over the whole
        // run.
        continue;
      }
      case Entry::Kind::Text:
        if (entry.fontId) {
          out.Ucs2Font(*entry.fontId, entry.text);
        } else {
          out.Ucs2(entry.text);
        }
        break;
      case Entry::Kind::Duplicate: out.Duplicate(entry.duplicateOf); break;
    }
    ++i;
  }
  // Writes the blocks that came after the last id; the loop stops before it could reach them.
  flushOpaque(entries_.size());
}

std::vector<uint8_t> StringPackage::Serialize() const {
  StringBlockWriter out;
  WriteBlocks(out);
  return out.Package(language_, languageName_, languageWindow_);
}

}  // namespace vorn::testfw
