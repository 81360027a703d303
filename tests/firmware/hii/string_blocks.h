// Writes HII string packages block by block: every block kind of the string package format, so
// tests can build exactly the package they mean, and the database can write its own back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::testfw {

class StringBlockWriter {
 public:
  // One id each.
  StringBlockWriter& Ucs2(std::u16string_view text);
  StringBlockWriter& Ucs2Font(uint8_t fontId, std::u16string_view text);
  // Single-byte text: the subset without tag bytes, where each byte is the character of that value.
  StringBlockWriter& Scsu(std::string_view text);
  StringBlockWriter& ScsuFont(uint8_t fontId, std::string_view text);
  StringBlockWriter& Duplicate(efi::StringId of);
  // One id a text.
  StringBlockWriter& Ucs2s(std::initializer_list<std::u16string_view> texts);
  StringBlockWriter& Ucs2sFont(uint8_t fontId, std::initializer_list<std::u16string_view> texts);
  StringBlockWriter& Scsus(std::initializer_list<std::string_view> texts);
  StringBlockWriter& ScsusFont(uint8_t fontId, std::initializer_list<std::string_view> texts);
  // Ids without a string.
  StringBlockWriter& Skip1(uint8_t count);
  StringBlockWriter& Skip2(uint16_t count);
  StringBlockWriter& Skip(uint16_t count) { return count <= 0xFF ? Skip1(uint8_t(count)) : Skip2(count); }
  // Extended blocks carry no id; `payload` follows the kind and length fields.
  StringBlockWriter& Ext1(uint8_t kind, Bytes payload);
  StringBlockWriter& Ext2(uint8_t kind, Bytes payload);
  StringBlockWriter& Ext4(uint8_t kind, Bytes payload);
  // Defines a font id for the *_FONT blocks.
  StringBlockWriter& Font(uint8_t fontId, uint16_t size, uint32_t style, std::u16string_view name);
  // Bytes as they are, for malformed packages.
  StringBlockWriter& Raw(Bytes bytes);

  // The blocks so far, without the end block.
  const std::vector<uint8_t>& Blocks() const { return blocks_; }
  // A whole package: header, these blocks, the end block. The language field may list secondary
  // languages after the first, separated by ';'.
  std::vector<uint8_t> Package(std::string_view language, efi::StringId languageName = 0,
                               std::u16string_view languageWindow = {}) const;

 private:
  ByteWriter<std::vector<uint8_t>> Out() { return ByteWriter<std::vector<uint8_t>>(blocks_); }
  void Ascii(std::string_view text);
  void Ext(uint8_t blockType, size_t headerBytes, uint8_t kind, Bytes payload);

  std::vector<uint8_t> blocks_;
};

}  // namespace vorn::testfw
