#include "core/entry/engine_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/post/post_flow.h"
#include "core/post/post_neighbours.h"
#include "core/setup_data/setup_data.h"
#include "core/trace/trace.h"
#include "core/variables/var_cache_state.h"
#include "forms/browser/form_browser.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/console.h"
#include "platform/uefi/protocols/firmware_volume.h"
#include "platform/uefi/protocols/hii.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"
#include "tests/firmware/console_devices.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/text_screen.h"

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

constexpr efi::Guid kOtherSubtype = {0x11111112, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

constexpr efi::StringId kLanguageNameToken = 1;

// One machine whose driver file carries the given freeform sections; the engine's state is let go
// with it.
struct Rig {
  explicit Rig(std::vector<Bytes8> sections, testfw::Machine::Options options = {}) : machine(options) {
    for (Bytes8& section : sections)
      machine.DriverFile().AddSection(efi::section_type::kFreeformSubtypeGuid, std::move(section));
  }
  ~Rig() {
    PostFlowRelease();
    VarCacheRelease();
    EngineSetupData().Release();
    ResetHiiState();
  }

  // The image carries its string packages, as the firmware installs them from its resources.
  void GivePackageList() {
    packageList = testfw::PackageListBuilder(strings::kPackageListGuid)
                      .Strings({{"en-US", {{kLanguageNameToken, u"English"}}},
                                {"fr-FR", {{kLanguageNameToken, u"Fran\u00e7ais"}}}})
                      .Build();
    efi::Handle image = machine.Image();
    machine.Install(&image, efi::kHiiPackageListProtocolGuid, packageList.data());
  }

  efi::Status Enter() { return EngineEntry(machine.Image(), machine.System()); }

  // What the console shows after some text was written to it.
  void WriteToConsole() {
    efi::SimpleTextOutputProtocol* out = machine.System()->conOut;
    out->EnableCursor(out, true);
    out->OutputString(out, u"left over");
  }
  testfw::TextScreen& Console() { return machine.Consoles().Out(); }

  // The debug messages the engine reported.
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    for (const auto& record : machine.StatusCodes())
      if (record.type == efi::status_code::kDebugCode && record.data.size() > offsetof(TraceRecord, message))
        lines.emplace_back(reinterpret_cast<const char*>(record.data.data() + offsetof(TraceRecord, message)));
    return lines;
  }

  testfw::Machine machine;
  Bytes8 packageList;
};

TEST(EngineEntry, FindsTheBlobInTheSecondFreeformSection) {
  const Bytes8 blob = ReadGenerated("setup/board.setup");
  Rig rig({Section(kOtherSubtype, {1, 2, 3}), Bytes8{9, 9}, Section(kSetupDataSectionGuid, blob)});
  SetupData data;
  ASSERT_TRUE(data.Locate(rig.machine.Image()).ok());
  ASSERT_EQ(data.Blob().size(), blob.size());
  EXPECT_EQ(std::memcmp(data.Blob().data(), blob.data(), blob.size()), 0);
  data.Release();  // the sections passed over were freed: the machine reports any block left
}

TEST(EngineEntry, ReadiesTheEngineAndReportsItsSetupDataAndStrings) {
  Rig rig({Section(kSetupDataSectionGuid, ReadGenerated("tests/controls.setup"))});
  rig.GivePackageList();
  rig.WriteToConsole();
  EnginePostFlow().status = PostStatus::Booting;

  ASSERT_EQ(rig.Enter(), status::kSuccess);
  ASSERT_NE(EngineHiiHandle(), nullptr);
  EXPECT_EQ(rig.machine.Hii().String(EngineHiiHandle(), kLanguageNameToken, "fr-FR").value(), u"Fran\u00e7ais");
  ASSERT_TRUE(EngineSetupData().Ready());
  EXPECT_EQ(EngineSetupData().Tables().screenText->titleToken, strings::kSetupTitleLine);
  EXPECT_EQ(EngineSetupData().Tables().screenText->versionToken, strings::kVersionLine);
  EXPECT_EQ(EnginePostFlow().status, PostStatus::Entry);
  EXPECT_EQ(rig.Console().Text(), u"left over\n");
  EXPECT_EQ(rig.Trace(), std::vector<std::string>{
                             "Vorn setup: setup data with 2 pages, 4 variables; language English / Fran\\u00e7ais\n"});
}

TEST(EngineEntry, LoadsWithoutAPackageListOfItsOwn) {
  Rig rig({Section(kSetupDataSectionGuid, ReadGenerated("setup/board.setup"))});
  ASSERT_EQ(rig.Enter(), status::kSuccess);
  EXPECT_EQ(EngineHiiHandle(), nullptr);
  EXPECT_EQ(rig.Trace(),
            std::vector<std::string>{"Vorn setup: setup data with 3 pages, 55 variables; language (none) / (none)\n"});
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
      {"no setup data section",
       {Section(kOtherSubtype, {1})},
       status::kNotFound,
       "Vorn setup: no usable setup data (Not Found)\n"},
      {"setup data cut short",
       {Section(kSetupDataSectionGuid, broken)},
       status::kVolumeCorrupted,
       "Vorn setup: no usable setup data (Volume Corrupted)\n"},
  };
  for (const Case& c : cases) {
    Rig rig(c.sections);
    rig.WriteToConsole();
    EXPECT_EQ(rig.Enter(), c.expected) << c.what;
    EXPECT_EQ(rig.Console().Text(), u"") << c.what;
    EXPECT_FALSE(rig.Console().Mode().cursorVisible) << c.what;
    EXPECT_FALSE(EngineSetupData().Located()) << c.what;
    EXPECT_EQ(rig.Trace(), std::vector<std::string>{c.trace}) << c.what;
    EXPECT_EQ(EngineTeardown(status::kAborted), status::kAborted) << "a second teardown is harmless";
  }
}

efi::Status EFIAPI RefuseNotify(const efi::Guid*, efi::Event, void**) { return status::kOutOfResources; }

// The engine's browser replaces the ones other drivers installed, each taken from its own handle;
// when the consoles cannot be watched the engine does not start, and the browsers it replaced
// come back where they were.
TEST(EngineEntry, AFailedConsoleWatchGivesSendFormBackToTheBrowsersItReplaced) {
  for (bool consolesWatched : {true, false}) {
    Rig rig({Section(kSetupDataSectionGuid, ReadGenerated("setup/board.setup"))});
    efi::FormBrowser2Protocol first{}, second{};
    efi::Handle firstHandle = nullptr;
    efi::Handle secondHandle = nullptr;
    ASSERT_EQ(rig.machine.Install(&firstHandle, efi::kFormBrowser2ProtocolGuid, &first), status::kSuccess);
    ASSERT_EQ(rig.machine.Install(&secondHandle, efi::kFormBrowser2ProtocolGuid, &second), status::kSuccess);
    efi::BootServices& boot = *rig.machine.System()->bootServices;
    const auto registerNotify = boot.RegisterProtocolNotify;
    if (!consolesWatched) boot.RegisterProtocolNotify = RefuseNotify;
    const efi::Status entered = rig.Enter();
    boot.RegisterProtocolNotify = registerNotify;

    // Which browsers answer now: the engine's alone, or the two it replaced (on handles of their own).
    std::vector<void*> browsers;
    if (auto handles = fw::LocateHandles(efi::kFormBrowser2ProtocolGuid)) {
      for (efi::Handle handle : *handles) {
        void* instance = nullptr;
        if (!efi::IsError(boot.HandleProtocol(handle, &efi::kFormBrowser2ProtocolGuid, &instance)))
          browsers.push_back(instance);
      }
    }
    std::sort(browsers.begin(), browsers.end());
    if (consolesWatched) {
      EXPECT_EQ(entered, status::kSuccess);
      EXPECT_EQ(browsers, std::vector<void*>{const_cast<efi::FormBrowser2Protocol*>(&EngineFormBrowser2())});
    } else {
      EXPECT_EQ(entered, status::kOutOfResources);
      std::vector<void*> replaced = {&first, &second};
      std::sort(replaced.begin(), replaced.end());
      EXPECT_EQ(browsers, replaced);
      EXPECT_FALSE(fw::LocateProtocol<efi::PostServicesProtocol>(efi::kPostServicesProtocolGuid));
    }
    EngineRelease();
  }
}

TEST(EngineEntry, WithoutTheHiiProtocolsStopsBeforeAnything) {
  Rig rig({Section(kSetupDataSectionGuid, ReadGenerated("setup/board.setup"))}, {.withHii = false});
  rig.WriteToConsole();
  EXPECT_EQ(rig.Enter(), status::kNotFound);
  EXPECT_FALSE(EngineSetupData().Located());
  EXPECT_EQ(rig.Console().Text(), u"left over\n");
}

}  // namespace
}  // namespace vorn::engine
