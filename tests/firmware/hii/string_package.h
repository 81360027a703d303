// One HII string package, read from the standard block format into its strings by id and written
// back in it. The database keeps every string package of every list in this form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::testfw {

struct StringFont {
  uint8_t id;
  uint16_t size;
  uint32_t style;
  std::u16string name;
  bool SameFace(const StringFont& other) const {
    return size == other.size && style == other.style && name == other.name;
  }
};

class StringPackage {
 public:
  // A package whose header, blocks or length do not hold together is EFI_INVALID_PARAMETER.
  static Result<StringPackage> Parse(Bytes package);
  // An empty package for a language.
  explicit StringPackage(std::string language, efi::StringId languageName = 0);

  std::vector<uint8_t> Serialize() const;

  // The language field: the primary language, then any secondary ones after ';'.
  const std::string& LanguageField() const { return language_; }
  std::string_view Primary() const;
  std::string_view Secondary() const;
  bool Speaks(std::string_view language) const { return Primary() == language; }

  // Ids 1 to IdCount() are described: by a text, a duplicate or a skip.
  size_t IdCount() const { return entries_.size(); }
  // The text of an id, a duplicate resolved; null when the package holds none for it.
  const std::u16string* Text(efi::StringId id) const;
  // The font of an id's text; null when it has none.
  const StringFont* FontOf(efi::StringId id) const;

  // Replaces the text of an id that has one; a duplicate becomes a string of its own. False when
  // the id holds no text. A face that the package does not define yet gets a new font id.
  bool Set(efi::StringId id, std::u16string text, const StringFont* face = nullptr);
  // Places a text at an id beyond IdCount(); the ids between are skipped.
  void Append(efi::StringId id, std::u16string text, const StringFont* face = nullptr);

 private:
  struct Entry {
    enum class Kind : uint8_t { Skipped, Text, Duplicate };
    Kind kind = Kind::Skipped;
    std::u16string text;
    std::optional<uint8_t> fontId;
    efi::StringId duplicateOf = 0;
  };
  // An extended block the database does not interpret, kept at its place among the ids.
  struct Opaque {
    size_t position;
    std::vector<uint8_t> block;
  };
  class BlockParser;

  const Entry* Resolve(efi::StringId id) const;
  std::optional<uint8_t> FontIdFor(const StringFont* face);
  void WriteBlocks(class StringBlockWriter& out) const;

  std::string language_;
  efi::StringId languageName_ = 0;
  std::u16string languageWindow_;
  std::vector<Entry> entries_;
  std::vector<StringFont> fonts_;
  std::vector<Opaque> opaque_;
};

}  // namespace vorn::testfw
