// The hook handlers that edit what setup shows: the secure-boot key states, the TPM page, the CSM
// settings at save, the page tree, and the POST screen's blanks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/defaults/defaults.h"
#include "core/logo/post_logos.h"
#include "core/platform/platform_hooks.h"
#include "core/platform/platform_settings.h"
#include "core/platform/platform_state.h"
#include "core/platform/signature_lists.h"
#include "core/post/graphics_output.h"
#include "core/post/post_screen.h"
#include "core/save/save_signals.h"
#include "core/util/events.h"
#include "core/variables/board_item_control.h"
#include "core/variables/platform_setup_variable.h"
#include "core/variables/var_cache.h"
#include "platform/uefi/protocols/misc.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "platform/uefi/protocols/setup_services.h"
#include "platform/uefi/setup_variables.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/simulated_hardware.h"

namespace vorn::engine {
namespace {

namespace attribute = efi::variable_attribute;
// These tests call the hook handlers directly on a simulated machine and check what they leave
// behind: variables, bytes of the cached setup, page records or pixels sent to the screen. Most
// share a fixture that owns the engine rig; the POST screen test builds a new machine for each
// screen size. Inputs such as signature lists, page tables and bitmaps are assembled byte by byte
// in the layout the handlers parse. Protocols are installed from objects local to a test and the
// engine's state is global, so each test takes back what it installed or replaced.
constexpr uint32_t kNvBsRt = attribute::kNonVolatile | attribute::kBootServiceAccess | attribute::kRuntimeAccess;
constexpr const efi::Guid& kImageSecurityDatabaseGuid = efi::kImageSecurityDatabaseGuid;

// Builds a signature list with one entry: the type GUID at 0, the size of the whole list at 16 and
// the size of one signature at 24. The signature header size at 20 stays zero, so the entry
// follows the list header directly. For data "x" the signature takes 16 + 1 = 17 bytes.
std::vector<uint8_t> SignatureList(const efi::Guid& type, const std::string& data) {
  const uint32_t signatureSize = uint32_t(16 + data.size());
  const uint32_t size = kSignatureListHeaderSize + signatureSize;
  std::vector<uint8_t> list(size, 0);
  std::memcpy(list.data(), &type, sizeof type);
  std::memcpy(list.data() + 16, &size, 4);
  std::memcpy(list.data() + 24, &signatureSize, 4);
  // The 16 bytes skipped here are the signature's owner GUID, left zero.
  std::memcpy(list.data() + kSignatureListHeaderSize + 16, data.data(), data.size());
  return list;
}

// The platform's hash service, which knows the board vendor's certificate.
constexpr std::string_view kVendorCertificate = "the vendor's certificate, long enough for a list";
struct HashService {
  static efi::Status EFIAPI Hash(const efi::Guid* algorithm, uintptr_t count, const efi::HashDataElement* element,
                                 uint8_t* digest) {
    EXPECT_EQ(*algorithm, efi::kHashAlgorithmSha256Guid);
    EXPECT_EQ(count, 1u);
    const std::string data(reinterpret_cast<const char*>(element->data), element->length);
    // Only the exact bytes of the vendor's certificate give a digest from the engine's table of
    // vendor keys; other data gets a zeroed digest. A certificate is therefore recognised by its
    // hash alone.
    const settings::Sha256Digest result =
        data == kVendorCertificate ? settings::kVendorKeyDigests[1] : settings::Sha256Digest{};
    std::memcpy(digest, result.data(), result.size());
    return efi::status::kSuccess;
  }
  efi::PlatformHashService protocol{nullptr, nullptr, Hash};
};

class PlatformPages : public ::testing::Test {
 protected:
  // The body of a destructor runs before the members are destroyed, so the hook state is released
  // while the rig's machine still exists.
  ~PlatformPages() override { PlatformHookStateRelease(); }
  void Seed(const std::u16string& name, const efi::Guid& guid, std::vector<uint8_t> value) {
    machine.Variables().Seed(name, guid, kNvBsRt, std::move(value));
  }
  std::optional<std::vector<uint8_t>> Read(const std::u16string& name, const efi::Guid& guid) {
    return machine.Variables().Read(name, guid);
  }

  rig::EngineRig rig;
  // Must stay declared after rig: members are initialised in declaration order, and this reference
  // binds to a part of rig.
  testfw::Machine& machine = rig.machine;
};

TEST_F(PlatformPages, EachKeyVariableIsTold) {
  HashService hash;
  efi::Handle handle = nullptr;
  machine.Install(&handle, efi::kPlatformHashServiceGuid, &hash.protocol);
  const auto ours = SignatureList(kCertX509Guid, "our own certificate and a little more");
  const auto vendor = SignatureList(kCertX509Guid, std::string(kVendorCertificate));
  Seed(u"db", kImageSecurityDatabaseGuid, ours);
  // The list is 81 bytes long (28 of header, 16 of owner, 37 of data), so 50 bytes cut it in the
  // middle. db then extends beyond its default and is told as 3, whereas PK, identical to its
  // default, is told as 2.
  Seed(u"dbDefault", efi::kGlobalVariableGuid, std::vector<uint8_t>(ours.begin(), ours.begin() + 50));
  auto kek = ours;
  // Despite its name this value is seeded as dbt, not KEK. The vendor's list stands second in it,
  // so the expected 4 requires the search to go past the first list.
  kek.insert(kek.end(), vendor.begin(), vendor.end());
  Seed(u"KEK", efi::kGlobalVariableGuid, vendor);
  // KEK equals its default and also holds the vendor's certificate. The expected 4 shows that the
  // vendor match takes precedence over the default match, which alone would give 2.
  Seed(u"KEKDefault", efi::kGlobalVariableGuid, vendor);
  Seed(u"PK", efi::kGlobalVariableGuid, ours);
  Seed(u"PKDefault", efi::kGlobalVariableGuid, ours);
  Seed(u"dbt", kImageSecurityDatabaseGuid, kek);
  // A default that is longer than the list it would match is compared with nothing beyond it.
  auto longer = ours;
  longer.resize(ours.size() + 8, 0);
  Seed(u"dbr", kImageSecurityDatabaseGuid, ours);
  Seed(u"dbrDefault", efi::kGlobalVariableGuid, longer);

  SecureVarStateRefresh();
  // dbx absent, dbt holds the vendor's certificate, dbr not the default, db a superset of its
  // default's list, KEK the vendor's, PK its default.
  EXPECT_EQ(Read(u"SecureVarPresent", kSecureBootSetupVariableGuid), (std::vector<uint8_t>{0, 4, 1, 3, 4, 2}));
  // The protocol lives in a local of this test while the machine belongs to the fixture, so it is
  // withdrawn before the local goes away.
  machine.Uninstall(handle, efi::kPlatformHashServiceGuid, &hash.protocol);
}

TEST_F(PlatformPages, AKeyVariableOfAnUnknownListTypeStopsTheRefresh) {
  constexpr efi::Guid kUnknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
  Seed(u"db", kImageSecurityDatabaseGuid, SignatureList(kUnknown, "x"));
  SecureVarStateRefresh();
  // The refresh gives up as a whole: the result variable is not written at all, not even with the
  // states of the other keys.
  EXPECT_FALSE(Read(u"SecureVarPresent", kSecureBootSetupVariableGuid));
}

TEST_F(PlatformPages, TheTpmPageMirrorsThePolicyAndThePcrBanks) {
  testfw::SimulatedHardware hardware;
  hardware.SetMemory(settings::kTpmInterfaceAddress, {0xFF});
  efi::PlatformTpmPolicy policy{};
  // Distinct values make the source of each copied byte visible: a cached 0x53 is 0x40 + 19 and
  // can only have come from policy byte 19.
  for (uint8_t i = 0; i < 24; ++i) policy.bytes[i] = uint8_t(0x40 + i);
  // Bits 1 and 4 are set. The page keeps one byte per bank with the bit left in its place, so 0x12
  // becomes {0, 2, 0, 0, 0x10}; the bitmap's 0x0A, bits 1 and 3, likewise becomes {0, 2, 0, 8, 0}.
  policy.activeBanks = 0x12;
  std::vector<uint8_t> setup(sizeof(PlatformSetupVariable), 0);
  setup[offsetof(PlatformSetupVariable, tpmSupport)] = 1;
  rig.Seed(Index(SetupVariable::Setup), setup);
  constexpr const efi::Guid& kPcrBitmapGuid = efi::kPcrBitmapGuid;
  std::vector<uint8_t> pcr(20, 0);
  pcr[0] = 0x0A;
  Seed(u"PCRBitmap", kPcrBitmapGuid, pcr);
  // The refresh edits the cached copy, so the variables are seeded before the cache is loaded.
  ASSERT_TRUE(VarCacheLoad());
  TpmPageRefresh();  // no policy: nothing
  EXPECT_EQ(rig.Cached(0)[offsetof(PlatformSetupVariable, tpmPolicy19)], 0);

  efi::Handle handle = nullptr;
  machine.Install(&handle, efi::kPlatformTpmPolicyGuid, &policy);
  TpmPageRefresh();
  const auto cached = rig.Cached(0);
  // The policy bytes are not copied in a straight run: byte 19 lands at 20, byte 3 at 17 and byte
  // 4 at 9. Each position is therefore checked on its own.
  EXPECT_EQ(cached[20], 0x40 + 19);
  EXPECT_EQ(cached[17], 0x40 + 3);
  EXPECT_EQ(cached[9], 0x40 + 4);
  EXPECT_EQ(cached[14], 0x40 + 12);
  EXPECT_EQ(cached[25], 0x40 + 23);
  EXPECT_EQ(cached[18], 1);  // TPM support on, nothing at the interface
  EXPECT_EQ(std::vector<uint8_t>(cached.begin() + 28, cached.begin() + 33), (std::vector<uint8_t>{0, 2, 0, 8, 0}));
  EXPECT_EQ(std::vector<uint8_t>(cached.begin() + 33, cached.begin() + 38), (std::vector<uint8_t>{0, 2, 0, 0, 0x10}));
  machine.Uninstall(handle, efi::kPlatformTpmPolicyGuid, &policy);
  VarCacheRelease();
}

// Setup's cached variables as the setup services hand them out.
struct SetupServices {
  // The protocol function gets no object to work on, so its data is static. It persists between
  // uses, which is why every case below assigns both values anew.
  static inline std::vector<uint8_t> setup;
  static inline std::optional<std::vector<uint8_t>> secureBoot;
  static efi::Status EFIAPI Find(const efi::Char16* name, const efi::Guid*, void** buffer, uintptr_t* size) {
    // Any name other than "Setup" is answered with the secure-boot value, or with not found when
    // that is empty. The caller receives a pointer into the vector itself, so edits made by the
    // handler are what the test reads back.
    std::vector<uint8_t>* value = std::u16string_view(name) == u"Setup" ? &setup : secureBoot ? &*secureBoot : nullptr;
    if (value == nullptr) return efi::status::kNotFound;
    *buffer = value->data();
    *size = value->size();
    return efi::status::kSuccess;
  }
  efi::SetupServicesProtocol protocol{.FindVariable = Find};
};

TEST_F(PlatformPages, SavingMakesTheCsmSettingsConsistent) {
  SetupServices services;
  efi::Handle handle = nullptr;
  machine.Install(&handle, efi::kSetupServicesProtocolGuid, &services.protocol);
  const auto setup = [](uint8_t choice, uint8_t policy, size_t size = sizeof(PlatformSetupVariable)) {
    std::vector<uint8_t> value(size, 0);
    // A size that ends before the policy byte yields plain zeros, as there is no room to write the
    // CSM settings.
    if (size > offsetof(PlatformSetupVariable, csmPolicy)) {
      value[offsetof(PlatformSetupVariable, csmPolicyChoice)] = choice;
      value[offsetof(PlatformSetupVariable, csmPolicy)] = policy;
    }
    return value;
  };
  const uint8_t kAuto = csm_policy::kAutomatic, kOn = csm_policy::kEnabled, kOff = csm_policy::kDisabled;
  struct Case {
    const char* what;
    std::vector<uint8_t> cached;
    std::optional<std::vector<uint8_t>> secureBoot;
    bool forceCsm;
    // The policy expected after the save; romPolicies tells whether the five option ROM bytes must
    // then equal the automatic set.
    uint8_t policy;
    bool romPolicies;
  };
  // In the first four cases the cached policy starts opposite to the expected one, so a handler
  // that does nothing fails. The last starts with the expected value and must keep it.
  const Case cases[] = {
      {"automatic follows secure boot on", setup(kAuto, kOn), std::vector<uint8_t>{1}, false, kOff, true},
      {"automatic follows secure boot off", setup(kAuto, kOff), std::vector<uint8_t>{0}, false, kOn, true},
      {"forced on", setup(kAuto, kOff), std::vector<uint8_t>{1}, true, kOn, true},
      {"the user's choice", setup(kOff, kOn), std::vector<uint8_t>{0}, false, kOff, false},
      {"without the secure-boot settings the policy stays", setup(kAuto, kOff), std::nullopt, false, kOff, false},
  };
  const efi::Guid& kSetupGuid = kPlatformSetupVariableGuid;
  for (const Case& c : cases) {
    machine.Variables().Seed(u"VgaNotFoundFlag", kSetupGuid, attribute::kNonVolatile, {1});
    // The variable store is shared by all cases, so the others overwrite the {1} that the forced
    // case leaves behind with an empty value.
    if (c.forceCsm)
      Seed(u"ForceCsmEnable", kSetupGuid, {1});
    else
      machine.Variables().Seed(u"ForceCsmEnable", kSetupGuid, kNvBsRt, {});
    SetupServices::setup = c.cached;
    SetupServices::secureBoot = c.secureBoot;
    SaveFixupsRegister();
    // The flag is gone as soon as the fixups are registered, before any save is signalled, so each
    // case seeds it again.
    EXPECT_FALSE(Read(u"VgaNotFoundFlag", kSetupGuid)) << c.what;
    SignalProtocolGuid(kBeforeSaveSignal);
    SignalProtocolGuid(kBeforeSaveSignal);  // once a registration
    EXPECT_EQ(SetupServices::setup[offsetof(PlatformSetupVariable, csmPolicy)], c.policy) << c.what;
    const std::vector<uint8_t> rom(
        SetupServices::setup.begin() + offsetof(PlatformSetupVariable, optionRomPolicies),
        SetupServices::setup.begin() + offsetof(PlatformSetupVariable, optionRomPolicies) + 5);
    EXPECT_EQ(
        rom == std::vector<uint8_t>(std::begin(kAutomaticOptionRomPolicies), std::end(kAutomaticOptionRomPolicies)),
        c.romPolicies)
        << c.what;
  }

  // A cached "Setup" too short for the CSM bytes is left alone.
  SetupServices::setup = setup(kAuto, kOn, 100);
  SaveFixupsRegister();
  SignalProtocolGuid(kBeforeSaveSignal);
  EXPECT_EQ(SetupServices::setup, setup(kAuto, kOn, 100));

  // Switching the CSM on where it was off makes the default orders stale.
  rig.Seed(Index(SetupVariable::Setup), setup(kOff, kOff));
  Seed(u"DefaultBootOrder", kDefaultBootOrderGuid, {1, 0});
  Seed(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid, {2, 0});
  // The stored "Setup" has the CSM off, while the cached copy about to be saved chooses it on.
  SetupServices::setup = setup(kOn, kOff);
  SaveFixupsRegister();
  SignalProtocolGuid(kBeforeSaveSignal);
  EXPECT_FALSE(Read(u"DefaultBootOrder", kDefaultBootOrderGuid));
  EXPECT_FALSE(Read(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid));
  machine.Uninstall(handle, efi::kSetupServicesProtocolGuid, &services.protocol);
}

TEST_F(PlatformPages, TheBoardsPagesMoveInThePageTree) {
  constexpr const efi::Guid& kBoard = efi::kBoardFormSetGuid;
  constexpr const efi::Guid& kSecurity = efi::kSecurityFormSetGuid;
  // Two form sets and four pages, as the forms parser lays its tables out.
  std::vector<uint8_t> formSets(12 + 2 * sizeof(FormSetRecord), 0);
  // The record count comes first, then the offset of each record from the start of the table.
  // Three 32-bit words take 12 bytes, which is where the first record begins.
  const uint32_t formSetHeader[] = {2, 12, 12 + uint32_t(sizeof(FormSetRecord))};
  std::memcpy(formSets.data(), formSetHeader, sizeof formSetHeader);
  const FormSetRecord sets[] = {{kBoard, 1, 0}, {kSecurity, 1, 0}};
  std::memcpy(formSets.data() + 12, sets, sizeof sets);
  struct PageSpec {
    uint16_t formSet;
    efi::FormId form;
  };
  // One page for each outcome: 0x2713 moves to the top, 0x2711 and the security form set's page
  // end up hidden, and 0x2712 stays as it is.
  const PageSpec specs[] = {{0, 0x2713}, {0, 0x2711}, {1, 0}, {0, 0x2712}};
  std::vector<uint8_t> pages(8 + 4 * 8 + 4 * sizeof(PageRecord), 0);
  const uint32_t count = 4;
  std::memcpy(pages.data(), &count, 4);
  for (uint32_t i = 0; i < count; ++i) {
    // The count and four offsets fill 20 bytes; records start at 24.
    const uint32_t offset = 24 + i * uint32_t(sizeof(PageRecord));
    std::memcpy(pages.data() + 4 + 4 * i, &offset, 4);
    PageRecord page{};
    page.formSetIndex = specs[i].formSet;
    page.formId = specs[i].form;
    // Every page starts with the same parent and flag, so whatever differs afterwards was changed
    // by the edits.
    page.parentIndex = 5;
    page.flags = page_flag::kOtherFormSets;
    std::memcpy(pages.data() + offset, &page, sizeof page);
  }
  EngineTables tables = EngineSetupData().Own();
  tables.pages = RecordTable(pages.data(), pages.data());
  tables.formSets = RecordTable(formSets.data(), formSets.data());
  EngineSetupData().ReplaceCurrent(tables);

  PageFlagEdits();
  // The local tables refer to the same bytes that the handler edits, so each call reads the record
  // as it stands now.
  const auto page = [&](uint32_t i) { return *tables.pages.At<PageRecord>(i); };
  EXPECT_EQ(page(0).parentIndex, 0);  // to the top
  EXPECT_EQ(page(0).flags, page_flag::kOtherFormSets);
  EXPECT_EQ(page(1).flags, page_flag::kHidden);  // an entry page of its own
  EXPECT_EQ(page(2).flags, page_flag::kHidden);
  EXPECT_EQ(page(3).parentIndex, 5);  // untouched
  EXPECT_EQ(page(3).flags, page_flag::kOtherFormSets);
  // The replaced tables point into vectors of this test, so the engine's own must be back before
  // those are destroyed.
  EngineSetupData().RestoreOwn();
}

// A 24-bit BMP of one colour.
std::vector<uint8_t> Bmp(int32_t width, int32_t height) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
  // while the 64 used below needs exactly 192.
  const uint32_t rowSize = (uint32_t(width) * 3 + 3) & ~3u;
  const uint32_t pixels = rowSize * uint32_t(height);
  std::vector<uint8_t> file(54 + pixels, 0x7F);
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
  const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(file.data() + at, &v, 2); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  // The whole file was filled with 0x7F, header included, so fields that must be zero have to be
  // written too.
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  put32(30, 0);
  put32(34, pixels);
  put32(38, 2835);
  put32(42, 2835);
  put32(46, 0);
  put32(50, 0);
  return file;
}

TEST(PostScreenBlanks, TheLineAndTheLargeLogoNeverBothDraw) {
  // The smaller screen expects only the text line to draw, the larger one only the logo.
  for (const auto& [width, height, line, logo] :
       {std::tuple{1024u, 768u, true, false}, std::tuple{3840u, 2160u, false, true}}) {
    testfw::Machine machine(testfw::Machine::Options{.screenWidth = width, .screenHeight = height});
    EXPECT_TRUE(HiiLocateProtocols());
    machine.DriverVolume().AddFile(kLargeScreenLogoFileGuid).AddSection(efi::section_type::kRaw, Bmp(64, 32));
    std::vector<uint8_t> switches(sizeof(BoardItemControlVariable), 0);
    machine.Variables().Seed(u"SIBoardItemControl", kBoardItemControlGuid, kNvBsRt, switches);
    // The display sits on a device path, as the engine looks for it.
    const auto displayPath = testfw::Path({testfw::PciNode(2, 0)});
    efi::Handle display = (*fw::LocateHandles(efi::kGraphicsOutputProtocolGuid))[0];
    machine.Install(&display, efi::kDevicePathProtocolGuid, const_cast<uint8_t*>(displayPath.data()));
    ASSERT_NE(GopLocate(), nullptr);
    EnginePostScreen().quietBootLogo = 1;

    // The counter is read again before each call, so growth is due to that call alone.
    uint64_t sent = machine.Screen().PixelsSent();
    PostTextLineBlank();
    EXPECT_EQ(machine.Screen().PixelsSent() > sent, line) << width;
    sent = machine.Screen().PixelsSent();
    LargeScreenLogoBlank();
    EXPECT_EQ(machine.Screen().PixelsSent() > sent, logo) << width;

    // With the prompt shown, neither blanks anything.
    switches[offsetof(BoardItemControlVariable, postPromptShown)] = 1;
    // The handlers have already run with the prompt off; seeding the variable again must be enough
    // for them to notice the change.
    machine.Variables().Seed(u"SIBoardItemControl", kBoardItemControlGuid, kNvBsRt, switches);
    sent = machine.Screen().PixelsSent();
    PostTextLineBlank();
    LargeScreenLogoBlank();
    EXPECT_EQ(machine.Screen().PixelsSent(), sent);
    // The screen state, the located display and the HII protocols are globals that would otherwise
    // still refer to this machine when the next size gets a new one.
    EnginePostScreen() = PostScreenState();
    GopForget();
    ResetHiiState();
  }
}

}  // namespace
}  // namespace vorn::engine
