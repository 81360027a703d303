#include "tests/firmware/collation.h"

#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

intptr_t EFIAPI StriColl(efi::UnicodeCollationProtocol*, const efi::Char16* a, const efi::Char16* b) {
  while (*a != 0 && Lower(*a) == Lower(*b)) ++a, ++b;
  return intptr_t(Lower(*a)) - intptr_t(Lower(*b));
}

// One character against a "[...]" set (ranges "a-z" allowed); `pattern` is after the '['.
bool InSet(char16_t c, const efi::Char16*& pattern) {
  bool found = false;
  char16_t previous = 0;
  for (; *pattern != 0 && *pattern != u']'; ++pattern) {
    if (*pattern == u'-' && previous != 0 && pattern[1] != 0 && pattern[1] != u']') {
      ++pattern;
      found = found || (Lower(c) >= Lower(previous) && Lower(c) <= Lower(*pattern));
      previous = 0;
      continue;
    }
    found = found || Lower(c) == Lower(*pattern);
    previous = *pattern;
  }
  if (*pattern == u']') ++pattern;
  return found;
}

bool Match(const efi::Char16* text, const efi::Char16* pattern) {
  for (;;) {
    if (*pattern == 0) return *text == 0;
    if (*pattern == u'*') {
      for (const efi::Char16* rest = text;; ++rest) {
        if (Match(rest, pattern + 1)) return true;
        if (*rest == 0) return false;
      }
    }
    if (*text == 0) return false;
    if (*pattern == u'?') {
      ++pattern;
    } else if (*pattern == u'[') {
      ++pattern;
      if (!InSet(*text, pattern)) return false;
    } else {
      if (Lower(*pattern) != Lower(*text)) return false;
      ++pattern;
    }
    ++text;
  }
}

efi::Boolean EFIAPI MetaiMatch(efi::UnicodeCollationProtocol*, const efi::Char16* text, const efi::Char16* pattern) {
  return Match(text, pattern);
}

void EFIAPI StrLwr(efi::UnicodeCollationProtocol*, efi::Char16* text) {
  for (; *text != 0; ++text) *text = Lower(*text);
}
void EFIAPI StrUpr(efi::UnicodeCollationProtocol*, efi::Char16* text) {
  for (; *text != 0; ++text) *text = Upper(*text);
}
void EFIAPI FatToStr(efi::UnicodeCollationProtocol*, uintptr_t size, const char* fat, efi::Char16* text) {
  for (uintptr_t i = 0; i < size && fat[i] != 0; ++i) *text++ = char16_t(uint8_t(fat[i]));
  *text = 0;
}
efi::Boolean EFIAPI StrToFat(efi::UnicodeCollationProtocol*, const efi::Char16* text, uintptr_t size, char* fat) {
  bool lossy = false;
  for (uintptr_t i = 0; i < size && text[i] != 0; ++i) {
    lossy = lossy || text[i] > 0x7E;
    fat[i] = text[i] > 0x7E ? '_' : char(Upper(text[i]));
  }
  return lossy;
}

char kLanguages[] = "en";

}  // namespace

UnicodeCollation::UnicodeCollation(Machine& machine)
    : machine_(machine), protocol_{StriColl, MetaiMatch, StrLwr, StrUpr, FatToStr, StrToFat, kLanguages} {
  machine_.Install(&handle_, efi::kUnicodeCollation2ProtocolGuid, &protocol_);
}

UnicodeCollation::~UnicodeCollation() { machine_.Uninstall(handle_, efi::kUnicodeCollation2ProtocolGuid, &protocol_); }

}  // namespace vorn::testfw
