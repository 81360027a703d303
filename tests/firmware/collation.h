// Unicode Collation 2 for the in-memory firmware, as a driver would install it: case-blind
// comparison and matching (with '*', '?' and '[...]') of ASCII letters. Machines are made without
// it, so that code can be tried without one; a test that wants it makes one after the Machine.
#pragma once

#include "platform/uefi/protocols/misc.h"

namespace vorn::testfw {

class Machine;

class UnicodeCollation {
 public:
  explicit UnicodeCollation(Machine& machine);
  ~UnicodeCollation();
  UnicodeCollation(const UnicodeCollation&) = delete;
  UnicodeCollation& operator=(const UnicodeCollation&) = delete;

 private:
  Machine& machine_;
  efi::Handle handle_ = nullptr;
  efi::UnicodeCollationProtocol protocol_;
};

}  // namespace vorn::testfw
