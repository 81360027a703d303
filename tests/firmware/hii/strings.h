// HII String: the strings of the database's string packages by handle, id and language, with the
// buffer-size protocol and the language errors of real firmware. A language matches a package's
// primary language whole and exactly; there is no fallback to a similar one here.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"
#include "tests/firmware/hii/boot_calls.h"
#include "tests/firmware/hii/database.h"

namespace vorn::testfw {

class HiiStrings {
 public:
  HiiStrings(HiiDatabase& database, BootCalls boot);
  HiiStrings(const HiiStrings&) = delete;
  HiiStrings& operator=(const HiiStrings&) = delete;

  const efi::HiiStringProtocol* Protocol() const { return &interface_.protocol; }

  // The protocol's operations, for the protocol table and for tests. A language the list lacks
  // while the id exists in another is EFI_INVALID_LANGUAGE; an id in no language EFI_NOT_FOUND.
  Result<std::u16string> Get(efi::HiiHandle list, efi::StringId id, std::string_view language) const;
  Result<void> Set(efi::HiiHandle handle, efi::StringId id, std::string_view language, std::u16string text,
                   const StringFont* font = nullptr);
  // A new id, one past the highest of every language of the list; the other languages hold an
  // empty string there. A language the list lacks gets a package of its own.
  Result<efi::StringId> New(efi::HiiHandle handle, std::string_view language, std::u16string text,
                            const StringFont* font = nullptr);
  // The primary languages of the list's string packages, ';'-separated.
  Result<std::string> Languages(efi::HiiHandle handle) const;
  Result<std::string> SecondaryLanguages(efi::HiiHandle handle, std::string_view primary) const;

 private:
  struct Calls;
  Result<const HiiPackage*> Lookup(efi::HiiHandle handle, efi::StringId id, std::string_view language) const;

  struct Interface {
    efi::HiiStringProtocol protocol;
    HiiStrings* owner;
  };
  Interface interface_;
  HiiDatabase& database_;
  BootCalls boot_;
};

}  // namespace vorn::testfw
