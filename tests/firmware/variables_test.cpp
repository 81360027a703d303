/*
 * Drives the variable services through the runtime table, as a driver would, with a new Machine in
 * each test. The local Set helper writes under one test vendor, and where a result has to be seen
 * without going through the services, the test reads the store behind the machine directly. Steps
 * within a test build on each other, since sizes, stored values and the failure countdown carry
 * over from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "platform/uefi/protocols/misc.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/variable_store.h"

namespace vorn::testfw {
namespace {

namespace attr = efi::variable_attribute;
constexpr uint32_t kNvBsRt = attr::kNonVolatile | attr::kBootServiceAccess | attr::kRuntimeAccess;
const efi::Guid kVendor = {0x1D3A7C02, 0x5B1E, 0x4C77, {0x9E, 0x10, 0x3F, 0x62, 0xA4, 0x0B, 0x7D, 0x55}};

// An empty vector passes size 0, which makes a call without the append bit a deletion.
efi::Status Set(const char16_t* name, uint32_t attributes, const std::vector<uint8_t>& data) {
  return fw::Runtime().SetVariable(name, &kVendor, attributes, data.size(), data.data());
}

TEST(Variables, GetFollowsTheBufferSizeProtocol) {
  Machine machine;
  ASSERT_EQ(Set(u"Setup", kNvBsRt, {1, 2, 3, 4, 5}), efi::status::kSuccess);

  uint8_t buffer[8] = {};
  uintptr_t size = 2;
  uint32_t attributes = 0;
  EXPECT_EQ(fw::Runtime().GetVariable(u"Setup", &kVendor, &attributes, &size, buffer), efi::status::kBufferTooSmall);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buffer[0], 0) << "nothing is copied into a buffer that is too small";
  // The size is 5 from the call before, so it is large enough and only the null buffer can be at
  // fault.
  EXPECT_EQ(fw::Runtime().GetVariable(u"Setup", &kVendor, nullptr, &size, nullptr), efi::status::kInvalidParameter);
  // Offered 8 bytes, the service must lower the size to the 5 it copied.
  size = sizeof buffer;
  ASSERT_EQ(fw::Runtime().GetVariable(u"Setup", &kVendor, &attributes, &size, buffer), efi::status::kSuccess);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(attributes, kNvBsRt) << "the runtime-access attribute is kept";
  EXPECT_EQ(fw::Runtime().GetVariable(u"Other", &kVendor, nullptr, &size, buffer), efi::status::kNotFound);
}

TEST(Variables, SetKeepsTheAttributeRules) {
  Machine machine;
  struct Case {
    const char* what;
    uint32_t attributes;
    efi::Status expected;
  };
  // The order matters: the first case must leave nothing stored, the third needs the variable from
  // the second, and the append needs the rewritten value.
  const Case cases[] = {
      {"runtime without boot access", attr::kNonVolatile | attr::kRuntimeAccess, efi::status::kInvalidParameter},
      {"first write", kNvBsRt, efi::status::kSuccess},
      {"changed attributes", attr::kBootServiceAccess, efi::status::kInvalidParameter},
      {"rewrite", kNvBsRt, efi::status::kSuccess},
      {"append", kNvBsRt | attr::kAppendWrite, efi::status::kSuccess},
  };
  for (const auto& c : cases) EXPECT_EQ(Set(u"Order", c.attributes, {7, 8}), c.expected) << c.what;
  // The rewrite replaces the first value with 7, 8 and the append adds 7, 8 once more; the refused
  // cases leave no trace.
  EXPECT_EQ(machine.Variables().Read(u"Order", kVendor), (std::vector<uint8_t>{7, 8, 7, 8}));

  // Deleted by size 0, and again by attributes 0; a second deletion finds nothing.
  EXPECT_EQ(Set(u"Order", kNvBsRt, {}), efi::status::kSuccess);
  EXPECT_EQ(Set(u"Order", kNvBsRt, {}), efi::status::kNotFound);
  ASSERT_EQ(Set(u"Order", kNvBsRt, {1}), efi::status::kSuccess);
  // The data byte is ignored, because without access attributes the call deletes.
  EXPECT_EQ(Set(u"Order", 0, {1}), efi::status::kSuccess);
  EXPECT_FALSE(machine.Variables().Read(u"Order", kVendor));
}

TEST(Variables, InjectedFaultsAndProtectionChangeNothing) {
  Machine machine;
  // Seeded with the same attributes the write below uses, so a mismatch cannot be the reason for
  // its refusal.
  machine.Variables().Seed(u"PlatformLangCodes", efi::kGlobalVariableGuid,
                           attr::kBootServiceAccess | attr::kRuntimeAccess, {'e', 'n', 0});
  machine.Variables().WriteProtect(u"PlatformLangCodes", efi::kGlobalVariableGuid);
  const uint8_t french[] = {'f', 'r', 0};
  EXPECT_EQ(fw::Runtime().SetVariable(u"PlatformLangCodes", &efi::kGlobalVariableGuid,
                                      attr::kBootServiceAccess | attr::kRuntimeAccess, sizeof french, french),
            efi::status::kWriteProtected);

  // Armed only after the protected write, so the count covers just the three writes to "A".
  machine.FailVariableWrite(2, efi::status::kDeviceError);
  EXPECT_EQ(Set(u"A", kNvBsRt, {1}), efi::status::kSuccess);
  EXPECT_EQ(Set(u"A", kNvBsRt, {2}), efi::status::kDeviceError);
  EXPECT_EQ(Set(u"A", kNvBsRt, {3}), efi::status::kSuccess);
  // 1 was stored, 2 was refused and 3 replaced the 1.
  EXPECT_EQ(machine.Variables().Read(u"A", kVendor), (std::vector<uint8_t>{3}));
}

TEST(Variables, EnumerationVisitsEachOnceAndAsksForRoom) {
  Machine machine;
  for (const char16_t* name : {u"Boot0000", u"Timeout", u"Lang"})
    ASSERT_EQ(Set(name, kNvBsRt, {0}), efi::status::kSuccess);

  std::vector<std::u16string> seen;
  // One terminator is the empty name that starts the enumeration, in a buffer of 2 bytes.
  std::u16string name(1, u'\0');
  efi::Guid vendor{};
  for (;;) {
    // Set anew each round, because the call overwrites it with the size of the name it returned,
    // which can be less than the buffer holds.
    uintptr_t size = name.size() * sizeof(char16_t);
    efi::Status status = fw::Runtime().GetNextVariableName(&size, name.data(), &vendor);
    if (status == efi::status::kBufferTooSmall) {
      EXPECT_GT(size, name.size() * sizeof(char16_t));
      // "Boot0000" needs 18 bytes, so the buffer grows to 9 characters and the two later names
      // fit. Growing keeps the current name at the front, so the retry resumes from the same
      // place.
      name.resize(size / sizeof(char16_t));
      status = fw::Runtime().GetNextVariableName(&size, name.data(), &vendor);
    }
    if (status == efi::status::kNotFound) break;
    ASSERT_EQ(status, efi::status::kSuccess);
    // Taken up to the first terminator, as a shorter name leaves the end of a longer one behind it
    // in the buffer.
    seen.emplace_back(name.c_str());
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Boot0000", u"Timeout", u"Lang"}));

  std::u16string unknown = u"Nope";
  // The terminator has to be counted in the size, or the name would be refused as unterminated
  // rather than as unknown.
  unknown.push_back(u'\0');
  uintptr_t size = unknown.size() * sizeof(char16_t);
  EXPECT_EQ(fw::Runtime().GetNextVariableName(&size, unknown.data(), &vendor), efi::status::kInvalidParameter);
  // Neither of the two characters is a terminator, so the search must stop at the given size and
  // refuse.
  char16_t unterminated[2] = {u'L', u'a'};
  size = sizeof unterminated;
  EXPECT_EQ(fw::Runtime().GetNextVariableName(&size, unterminated, &vendor), efi::status::kInvalidParameter);
}

}  // namespace
}  // namespace vorn::testfw
