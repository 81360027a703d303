/*
 * Serves strings by list handle, id and language, both as C++ calls and as a UEFI protocol table.
 * The functions in Calls check the raw pointers, find their HiiStrings through Self, and hand over
 * to the public methods or to Lookup. Those fetch the list from the database on each call and work
 * on the parsed StringPackage of the matching language. Whoever changes a parsed package must call
 * Rewrite on it afterwards, as Set and New do, so that the stored package follows the change.
 */
#include "tests/firmware/hii/strings.h"

#include <cstring>

namespace vorn::testfw {
namespace {

constexpr efi::StringId kLastId = 0xFFFF;

Bytes TextBytes(const std::u16string& text) {
  return AsBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t));  // with the terminator
}

Bytes AsciiBytes(const std::string& text) { return AsBytes(text.c_str(), text.size() + 1); }

std::u16string Copy(const efi::Char16* text) { return std::u16string(text); }

}  // namespace

// Tells two failures apart. If English has ids 1 and 2 and French also has 5, asking for 5 in
// English gives kInvalidLanguage, because some package holds that id; asking for 9 gives
// kNotFound. A missing language takes the same path.
Result<const HiiPackage*> HiiStrings::Lookup(efi::HiiHandle handle, efi::StringId id, std::string_view language) const {
  const PackageListPtr list = database_.Find(handle);
  if (!list) return Fail(status::kNotFound);
  // An empty text counts as present, since Text returns null only when the id holds no text.
  if (const HiiPackage* package = list->StringsFor(language); package && package->strings->Text(id)) return package;
  for (const HiiPackage* other : list->StringPackages())
    if (other->strings->Text(id)) return Fail(status::kInvalidLanguage);
  return Fail(status::kNotFound);
}

Result<std::u16string> HiiStrings::Get(efi::HiiHandle list, efi::StringId id, std::string_view language) const {
  const HiiPackage* package = TRY(Lookup(list, id, language));
  return *package->strings->Text(id);
}

Result<void> HiiStrings::Set(efi::HiiHandle handle, efi::StringId id, std::string_view language, std::u16string text,
                             const StringFont* font) {
  const PackageListPtr list = database_.Find(handle);
  if (!list) return Fail(status::kNotFound);
  HiiPackage* package = list->StringsFor(language);
  // Unlike Lookup, this reports kNotFound for a missing language as well as for an id without a
  // text. The package is rewritten only after the change succeeded.
  if (package == nullptr || !package->strings->Set(id, std::move(text), font)) return Fail(status::kNotFound);
  package->Rewrite();
  return Ok();
}

Result<efi::StringId> HiiStrings::New(efi::HiiHandle handle, std::string_view language, std::u16string text,
                                      const StringFont* font) {
  const PackageListPtr list = database_.Find(handle);
  if (!list) return Fail(status::kNotFound);
  // The id must be free in every language, so the longest package decides: with English at 2 and
  // French at 5 the new id is 6 in both. A list without string packages starts at id 1.
  size_t highest = 0;
  for (const HiiPackage* p : list->StringPackages()) highest = std::max(highest, p->strings->IdCount());
  // Checked before anything is changed, so running out of ids leaves the list as it was.
  if (highest >= kLastId) return Fail(status::kOutOfResources);
  const auto id = efi::StringId(highest + 1);

  PackagePtr created;
  // The new package stays outside the list until its string is in place.
  if (list->StringsFor(language) == nullptr) {
    created = std::make_shared<HiiPackage>();
    created->type = efi::package_type::kStrings;
    created->strings.emplace(std::string(language));
  }
  std::vector<HiiPackage*> packages = list->StringPackages();
  // The created package joins the loop below, although the list does not hold it yet.
  if (created) packages.push_back(created.get());
  for (HiiPackage* p : packages) {
    const bool target = p->strings->Speaks(language);
    // The other languages get an empty text instead of a skip, so Set can fill the id in later. In
    // a new package the ids below this one become skips.
    p->strings->Append(id, target ? text : std::u16string(), target ? font : nullptr);
    p->Rewrite();
  }
  // Comes last, so the database receives the package with its string added and its bytes written.
  if (created) database_.AddPackage(list, std::move(created));
  return id;
}

Result<std::string> HiiStrings::Languages(efi::HiiHandle handle) const {
  const PackageListPtr list = database_.Find(handle);
  if (!list) return Fail(status::kNotFound);
  std::string out;
  for (const HiiPackage* p : list->StringPackages()) {
    if (!out.empty()) out += ';';
    out += p->strings->Primary();
  }
  // Holds when the list has no string package.
  if (out.empty()) return Fail(status::kNotFound);
  return out;
}

Result<std::string> HiiStrings::SecondaryLanguages(efi::HiiHandle handle, std::string_view primary) const {
  const PackageListPtr list = database_.Find(handle);
  if (!list) return Fail(status::kNotFound);
  const HiiPackage* package = list->StringsFor(primary);
  if (package == nullptr) return Fail(status::kInvalidLanguage);
  // A package with a primary language only gives an empty string, which counts as success.
  return std::string(package->strings->Secondary());
}

// ---- The protocol ---------------------------------------------------------------------------------

struct HiiStrings::Calls {
  // The cast works because `protocol` is the first member of Interface, so both share one address.
  // `self` must therefore be the pointer that Protocol() returns, not a copy of the table.
  static HiiStrings& Self(const efi::HiiStringProtocol* self) {
    return *reinterpret_cast<const Interface*>(self)->owner;
  }

  static std::optional<StringFont> Face(const efi::FontInfo* info) {
    if (info == nullptr) return std::nullopt;
    // The id 0 is only a filler: FontIdFor compares faces without it and assigns the id that the
    // package will use.
    return StringFont{.id = 0, .size = info->fontSize, .style = info->fontStyle, .name = Copy(info->fontName)};
  }

  static efi::Status EFIAPI NewString(const efi::HiiStringProtocol* self, efi::HiiHandle list, efi::StringId* id,
                                      const char* language, const efi::Char16*, const efi::Char16* text,
                                      const efi::FontInfo* font) {
    // An empty language is refused too: New would create a package for it, and
    // StringPackage::Parse does not accept a package without a primary language.
    if (id == nullptr || language == nullptr || *language == 0 || text == nullptr) return status::kInvalidParameter;
    const auto face = Face(font);
    auto added = Self(self).New(list, language, Copy(text), face ? &*face : nullptr);
    // On failure the caller's id keeps its value.
    if (added.ok()) *id = *added;
    return added.status();
  }

  static efi::Status EFIAPI GetString(const efi::HiiStringProtocol* self, const char* language, efi::HiiHandle list,
                                      efi::StringId id, efi::Char16* text, uintptr_t* size, efi::FontInfo** font) {
    // A null buffer is allowed only with a size of 0, the form in which a caller asks for the size
    // needed.
    if (language == nullptr || size == nullptr || (text == nullptr && *size != 0)) return status::kInvalidParameter;
    HiiStrings& strings = Self(self);
    auto package = strings.Lookup(list, id, language);
    if (!package.ok()) return package.status();
    // The size is in bytes and includes the terminator: "Boot" takes 10.
    const efi::Status copied = CopyWithSize(TextBytes(*(*package)->strings->Text(id)), text, size);
    // The caller's font pointer is touched only once the text has been copied, so a size query
    // allocates nothing.
    if (efi::IsError(copied) || font == nullptr) return copied;
    *font = nullptr;
    if (const StringFont* face = (*package)->strings->FontOf(id)) {
      *font = NewFontInfo(strings.boot_, *face);
      // The text is already in the caller's buffer when this failure is returned.
      if (*font == nullptr) return status::kOutOfResources;
    }
    return copied;
  }

  // Puts the fixed fields and the name into one allocation, which the caller of GetString has to
  // free.
  static efi::FontInfo* NewFontInfo(const BootCalls& boot, const StringFont& face) {
    // Counts from the offset of fontName, not from the struct's size, since the name with its
    // terminator starts there: 11 characters for "sysdefault".
    const size_t size = offsetof(efi::FontInfo, fontName) + (face.name.size() + 1) * sizeof(efi::Char16);
    auto* info = static_cast<efi::FontInfo*>(boot.Allocate(size));
    if (info == nullptr) return nullptr;
    info->fontStyle = face.style;
    info->fontSize = face.size;
    std::memcpy(info->fontName, face.name.c_str(), (face.name.size() + 1) * sizeof(efi::Char16));
    return info;
  }

  static efi::Status EFIAPI SetString(const efi::HiiStringProtocol* self, efi::HiiHandle list, efi::StringId id,
                                      const char* language, const efi::Char16* text, const efi::FontInfo* font) {
    if (language == nullptr || text == nullptr) return status::kInvalidParameter;
    // `face` must outlive the call below, which gets a pointer into it. Without font information
    // the pointer is null, and the string keeps its font.
    const auto face = Face(font);
    return Self(self).Set(list, id, language, Copy(text), face ? &*face : nullptr).status();
  }

  static efi::Status EFIAPI GetLanguages(const efi::HiiStringProtocol* self, efi::HiiHandle list, char* languages,
                                         uintptr_t* size) {
    if (size == nullptr || (languages == nullptr && *size != 0)) return status::kInvalidParameter;
    auto found = Self(self).Languages(list);
    if (!found.ok()) return found.status();
    return CopyWithSize(AsciiBytes(*found), languages, size);
  }

  static efi::Status EFIAPI GetSecondaryLanguages(const efi::HiiStringProtocol* self, efi::HiiHandle list,
                                                  const char* primary, char* secondary, uintptr_t* size) {
    if (primary == nullptr || size == nullptr || (secondary == nullptr && *size != 0)) return status::kInvalidParameter;
    auto found = Self(self).SecondaryLanguages(list, primary);
    if (!found.ok()) return found.status();
    return CopyWithSize(AsciiBytes(*found), secondary, size);
  }
};

// The table's owner is this very object, so the object must stay at its address; the deleted copy
// operations keep it from being copied.
HiiStrings::HiiStrings(HiiDatabase& database, BootCalls boot)
    : interface_{{Calls::NewString, Calls::GetString, Calls::SetString, Calls::GetLanguages,
                  Calls::GetSecondaryLanguages},
                 this},
      database_(database),
      boot_(boot) {}

}  // namespace vorn::testfw
