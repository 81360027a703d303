#include "core/entry/engine_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/post/post_flow.h"
#include "core/setup_data/setup_data.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/protocols/loaded_image.h"
#include "tests/firmware/machine.h"

namespace vorn::engine {
namespace {

using Bytes8 = std::vector<uint8_t>;

Bytes8 ReadGenerated(const std::string& name) {
  std::ifstream in(std::string(VORN_GENERATED_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes8 Section(const efi::Guid& subtype, const Bytes8& data) {
  Bytes8 out(sizeof subtype);
  std::memcpy(out.data(), &subtype, sizeof subtype);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

constexpr efi::Guid kOtherSubtype = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

// The volume the driver's file sits in: its freeform sections, served as the firmware serves them
// (a pool copy the caller frees).
class DriverVolume {
 public:
  DriverVolume(testfw::Machine& machine, std::vector<Bytes8> sections) : sections_(std::move(sections)) {
    current = this;
    protocol_.ReadSection = ReadSection;
    machine.Install(&handle_, efi::kFirmwareVolume2ProtocolGuid, &protocol_);
    auto* image = static_cast<efi::LoadedImageProtocol*>(machine.Find(machine.Image(), efi::kLoadedImageProtocolGuid));
    image->deviceHandle = handle_;
    std::memcpy(&file_, reinterpret_cast<const uint8_t*>(image->filePath) + sizeof(efi::DevicePathProtocol),
                sizeof file_);
  }
  ~DriverVolume() { current = nullptr; }
  int Reads() const { return reads_; }

 private:
  static efi::Status EFIAPI ReadSection(const efi::FirmwareVolume2Protocol*, const efi::Guid* name,
                                        efi::SectionType type, uintptr_t instance, void** buffer, uintptr_t* size,
                                        uint32_t* authentication) {
    DriverVolume& v = *current;
    ++v.reads_;
    if (!(*name == v.file_) || type != efi::section_type::kFreeformSubtypeGuid || instance >= v.sections_.size())
      return status::kNotFound;
    const Bytes8& data = v.sections_[instance];
    *buffer = fw::PoolAllocate(data.size()).value();
    std::memcpy(*buffer, data.data(), data.size());
    *size = data.size();
    *authentication = 0;
    return status::kSuccess;
  }

  static inline DriverVolume* current = nullptr;
  std::vector<Bytes8> sections_;
  efi::FirmwareVolume2Protocol protocol_{};
  efi::Handle handle_ = nullptr;
  efi::Guid file_{};
  int reads_ = 0;
};

// The console the teardown leaves cleared, recording what was asked of it.
class RecordingConsole {
 public:
  explicit RecordingConsole(testfw::Machine& machine) {
    current = this;
    protocol_.Reset = [](efi::SimpleTextOutputProtocol*, efi::Boolean) EFIAPI {
      current->calls_.push_back("Reset");
      return status::kSuccess;
    };
    protocol_.ClearScreen = [](efi::SimpleTextOutputProtocol*) EFIAPI {
      current->calls_.push_back("ClearScreen");
      return status::kSuccess;
    };
    protocol_.EnableCursor = [](efi::SimpleTextOutputProtocol*, efi::Boolean visible) EFIAPI {
      current->calls_.push_back(visible ? "CursorOn" : "CursorOff");
      return status::kSuccess;
    };
    machine.System()->conOut = &protocol_;
  }
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  static inline RecordingConsole* current = nullptr;
  efi::SimpleTextOutputProtocol protocol_{};
  std::vector<std::string> calls_;
};

// HII as far as the entry uses it: the protocols to be found, one package list to register, and
// its language name in two languages.
class SmallHii {
 public:
  explicit SmallHii(testfw::Machine& machine) {
    current = this;
    database_.NewPackageList = [](const efi::HiiDatabaseProtocol*, const efi::HiiPackageListHeader*, efi::Handle,
                                  efi::HiiHandle* handle) EFIAPI {
      *handle = kRegistered;
      return status::kSuccess;
    };
    strings_.GetLanguages = [](const efi::HiiStringProtocol*, efi::HiiHandle handle, char* languages,
                               uintptr_t* size) EFIAPI {
      if (handle != kRegistered) return status::kNotFound;
      static constexpr char kList[] = "en-US;fr-FR";
      if (*size < sizeof kList || languages == nullptr) {
        *size = sizeof kList;
        return status::kBufferTooSmall;
      }
      std::memcpy(languages, kList, sizeof kList);
      return status::kSuccess;
    };
    strings_.GetString = [](const efi::HiiStringProtocol*, const char* language, efi::HiiHandle handle,
                            efi::StringId token, efi::Char16* text, uintptr_t* size, efi::FontInfo**) EFIAPI {
      const auto found = current->texts_.find(language);
      if (handle != kRegistered || token != 1) return status::kNotFound;
      if (found == current->texts_.end()) return status::kInvalidLanguage;
      const uintptr_t bytes = (found->second.size() + 1) * sizeof(char16_t);
      if (text == nullptr || *size < bytes) {
        *size = bytes;
        return status::kBufferTooSmall;
      }
      std::memcpy(text, found->second.c_str(), bytes);
      *size = bytes;
      return status::kSuccess;
    };
    efi::Handle handle = nullptr;
    machine.Install(&handle, efi::kHiiFontProtocolGuid, &font_);
    machine.Install(&handle, efi::kHiiDatabaseProtocolGuid, &database_);
    machine.Install(&handle, efi::kHiiStringProtocolGuid, &strings_);
    machine.Install(&handle, efi::kHiiConfigRoutingProtocolGuid, &routing_);
  }

  static inline const efi::HiiHandle kRegistered = reinterpret_cast<efi::HiiHandle>(uintptr_t{0x4E11});

 private:
  static inline SmallHii* current = nullptr;
  std::map<std::string, std::u16string> texts_ = {{"en-US", u"English"}, {"fr-FR", u"Fran\u00e7ais"}};
  efi::HiiFontProtocol font_{};
  efi::HiiDatabaseProtocol database_{};
  efi::HiiStringProtocol strings_{};
  efi::HiiConfigRoutingProtocol routing_{};
};

// One machine with the console the teardown clears; the engine's state is let go with it.
struct Rig {
  Rig() = default;
  ~Rig() {
    EngineSetupData().Release();
    ResetHiiState();
  }

  // The image carries a package list, as the firmware installs it from the image's resources.
  void GivePackageList() {
    efi::Handle image = machine.Image();
    machine.Install(&image, efi::kHiiPackageListProtocolGuid, &packageList);
  }

  efi::Status Enter() { return EngineEntry(machine.Image(), machine.System()); }

  // The debug messages the engine reported.
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    for (const auto& record : machine.StatusCodes())
      if (record.type == efi::status_code::kDebugCode && record.data.size() > 32)
        lines.emplace_back(reinterpret_cast<const char*>(record.data.data() + 32));
    return lines;
  }

  testfw::Machine machine{testfw::Machine::Options{.withHii = false, .withConsoles = false}};
  RecordingConsole console{machine};
  efi::HiiPackageListHeader packageList{};
};

TEST(EngineEntry, FindsTheBlobInTheSecondFreeformSection) {
  Rig rig;
  testfw::Machine& machine = rig.machine;
  const Bytes8 blob = ReadGenerated("setup/board.setup");
  DriverVolume volume(machine, {Section(kOtherSubtype, {1, 2, 3}), Bytes8{9, 9}, Section(kSetupDataSectionGuid, blob)});
  SetupData data;
  ASSERT_TRUE(data.Locate(machine.Image()).ok());
  EXPECT_EQ(volume.Reads(), 3);
  ASSERT_EQ(data.Blob().size(), blob.size());
  EXPECT_EQ(std::memcmp(data.Blob().data(), blob.data(), blob.size()), 0);
  data.Release();  // the sections passed over were freed: the machine reports any block left
}

TEST(EngineEntry, ReadiesTheEngineAndReportsItsSetupDataAndStrings) {
  Rig rig;
  SmallHii hii(rig.machine);
  rig.GivePackageList();
  DriverVolume volume(rig.machine, {Section(kSetupDataSectionGuid, ReadGenerated("tests/controls.setup"))});
  EnginePostFlow().status = PostStatus::Booting;

  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(EngineHiiHandle(), SmallHii::kRegistered);
  ASSERT_TRUE(EngineSetupData().Ready());
  EXPECT_EQ(EngineSetupData().Tables().screenText->titleToken, 3);
  EXPECT_EQ(EngineSetupData().Tables().screenText->versionToken, 4);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::Entry);
  EXPECT_TRUE(rig.console.Calls().empty());
  EXPECT_EQ(rig.Trace(), std::vector<std::string>{
                         "Vorn setup: setup data with 2 pages, 4 variables; language English / Fran\\u00e7ais\n"});
}

TEST(EngineEntry, LoadsWithoutAPackageListOfItsOwn) {
  Rig rig;
  SmallHii hii(rig.machine);
  DriverVolume volume(rig.machine, {Section(kSetupDataSectionGuid, ReadGenerated("setup/board.setup"))});
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(EngineHiiHandle(), nullptr);
  EXPECT_EQ(rig.Trace(), std::vector<std::string>{
                         "Vorn setup: setup data with 3 pages, 55 variables; language (none) / (none)\n"});
}

TEST(EngineEntry, FailsCleanlyWithoutUsableSetupData) {
  Bytes8 broken = ReadGenerated("setup/board.setup");
  broken.resize(broken.size() / 2);
  struct Case {
    const char* what;
    std::vector<Bytes8> sections;
    efi::Status expected;
    const char* trace;
  };
  const Case cases[] = {
      {"no setup data section", {Section(kOtherSubtype, {1})}, status::kNotFound,
       "Vorn setup: no usable setup data (Not Found)\n"},
      {"setup data cut short", {Section(kSetupDataSectionGuid, broken)}, status::kVolumeCorrupted,
       "Vorn setup: no usable setup data (Volume Corrupted)\n"},
  };
  for (const Case& c : cases) {
    Rig rig;
    SmallHii hii(rig.machine);
    DriverVolume volume(rig.machine, c.sections);
    EXPECT_EQ(rig.Enter(), c.expected) << c.what;
    EXPECT_EQ(rig.console.Calls(), (std::vector<std::string>{"Reset", "ClearScreen", "CursorOff"})) << c.what;
    EXPECT_FALSE(EngineSetupData().Located()) << c.what;
    EXPECT_EQ(rig.Trace(), std::vector<std::string>{c.trace}) << c.what;
  }
}

TEST(EngineEntry, WithoutTheHiiProtocolsStopsBeforeAnything) {
  Rig rig;
  DriverVolume volume(rig.machine, {Section(kSetupDataSectionGuid, ReadGenerated("setup/board.setup"))});
  EXPECT_EQ(rig.Enter(), status::kNotFound);
  EXPECT_EQ(volume.Reads(), 0);
  EXPECT_TRUE(rig.console.Calls().empty());
}

}  // namespace
}  // namespace vorn::engine
