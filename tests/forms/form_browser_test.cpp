// The engine's Form Browser2: BrowserCallback reading and changing a driver's cached values from
// inside its callback, SendForm choosing the package lists it shows and handing the caller its task
// priority back, the refusal of a nested run, and the driver's action requests.
#include <gtest/gtest.h>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/util/events.h"
#include "core/variables/var_cache.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "forms/browser/setup_enter.h"
#include "forms/config/driver_context.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/hii/config_access_driver.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine {
namespace {

using rig::Bytes8;
using rig::EngineRig;

constexpr efi::Guid kStore = {0x6C1E0A2B, 0x4D3F, 0x4E50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
constexpr efi::Guid kOtherStore = {0x6C1E0A2B, 0x4D3F, 0x4E50, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF9}};

// A driver's buffer store "Tuning" of four bytes, in the engine's variable list and cache.
class BrowserRig {
 public:
  BrowserRig() : driver(engine.machine, testfw::Path({testfw::PciNode(3, 0)})) {
    driver.AddStore(kStore, u"Tuning", {1, 2, 3, 4});
    list = driver.Publish(testfw::PackageListBuilder(kStore).Strings("en-US", {{1, u"Tuning"}}).Build()).value();
    VariableRecord record = rig::VariableOf(kStore, u"Tuning", 4, 0);
    record.hiiHandle = list;
    forms.Variable(record);
    forms.Install();
    index = VariableCount() - 1;
    EXPECT_TRUE(VarCacheLoad().ok());
  }
  ~BrowserRig() {
    ConsoleNotificationsRelease();
    EnginePostScreen().screenSetUp = false;
    EnginePostScreen().keyPollStarted = false;
    EnginePostFlow().waitTimer.Close();
    EnginePostFlow().enterSetupRequested = false;
    EngineDisplayLinks() = FormDisplayLinks{};
    EngineFormBrowser() = FormBrowserState{};
  }

  efi::Status Callback(uintptr_t& size, efi::Char16* data, bool retrieve, const efi::Char16* name = u"Tuning",
                       const efi::Guid* guid = &kStore) {
    return EngineFormBrowser2().BrowserCallback(&EngineFormBrowser2(), &size, data, retrieve, guid, name);
  }
  efi::Status Set(std::u16string response) {
    uintptr_t size = (response.size() + 1) * sizeof(char16_t);
    return Callback(size, response.data(), false);
  }

  EngineRig engine;
  testfw::ConfigAccessDriver driver;
  rig::FormTables forms;
  efi::HiiHandle list = nullptr;
  uint32_t index = 0;
};

TEST(BrowserCallback, WorksOnlyInsideADriverCallback) {
  BrowserRig rig;
  uintptr_t size = 0;
  EXPECT_EQ(rig.Callback(size, nullptr, true), status::kUnsupported);
}

TEST(BrowserCallback, RetrievesTheCachedValueSizedForTheCaller) {
  BrowserRig rig;
  ASSERT_TRUE(VarCacheSetValue(rig.index, 1, Bytes8{0x77}).ok());
  DriverCallMark mark;
  uintptr_t size = 0;
  ASSERT_EQ(rig.Callback(size, nullptr, true), status::kBufferTooSmall);
  const std::u16string expected = u"OFFSET=0&WIDTH=4&VALUE=04037701";
  EXPECT_EQ(size, (expected.size() + 1) * sizeof(char16_t));
  std::u16string out(size / sizeof(char16_t), u'?');
  ASSERT_EQ(rig.Callback(size, out.data(), true), status::kSuccess);
  EXPECT_EQ(std::u16string(out.c_str()), expected);  // NOLINT(readability-redundant-string-cstr): up to its terminator
}

TEST(BrowserCallback, AppliesEachBlockAtItsOffset) {
  BrowserRig rig;
  DriverCallMark mark;
  ASSERT_EQ(rig.Set(u"OFFSET=1&WIDTH=1&VALUE=77&OFFSET=2&WIDTH=2&VALUE=abcd"), status::kSuccess);
  EXPECT_EQ(rig.engine.Cached(rig.index), (Bytes8{1, 0x77, 0xCD, 0xAB}));
  EXPECT_EQ(rig.driver.Store(kStore, u"Tuning"), (Bytes8{1, 2, 3, 4})) << "the cache changes, not the store";
}

TEST(BrowserCallback, RefusesWhatItCannotPlace) {
  BrowserRig rig;
  DriverCallMark mark;
  struct Case {
    const char* what;
    std::u16string response;
  };
  const Case cases[] = {
      {"past the end", u"OFFSET=3&WIDTH=2&VALUE=1234"},
      {"a value wider than its block", u"OFFSET=0&WIDTH=1&VALUE=1234"},
      {"no block at all", u"VALUE=12"},
      {"a block without a width", u"OFFSET=0&VALUE=12"},
  };
  for (const Case& c : cases) {
    std::u16string response = c.response;
    uintptr_t size = (response.size() + 1) * sizeof(char16_t);
    EXPECT_EQ(rig.Callback(size, response.data(), false), status::kInvalidParameter) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
  }
  EXPECT_EQ(rig.engine.Cached(rig.index), (Bytes8{1, 2, 3, 4}));

  uintptr_t size = 0;
  EXPECT_EQ(rig.Callback(size, nullptr, true, u"Other"), status::kNotFound);
  EXPECT_EQ(rig.Callback(size, nullptr, true, u"Tuning", &kOtherStore), status::kNotFound);
  EXPECT_EQ(rig.Callback(size, nullptr, true, nullptr), status::kNotFound);
}

TEST(BrowserCallback, WithoutANameUsesTheVariableTheDriverIsAskedAbout) {
  BrowserRig rig;
  DriverCallMark mark;
  ConfigContextScope context(rig.list, rig.index);
  std::u16string response = u"OFFSET=0&WIDTH=1&VALUE=5a";
  uintptr_t size = (response.size() + 1) * sizeof(char16_t);
  ASSERT_EQ(rig.Callback(size, response.data(), false, nullptr, nullptr), status::kSuccess);
  EXPECT_EQ(rig.engine.Cached(rig.index), (Bytes8{0x5A, 2, 3, 4}));
}

// ---- SendForm ---------------------------------------------------------------------------------

struct DisplaySeen {
  int runs = 0;
  efi::Tpl tpl = 0;
  std::vector<efi::HiiHandle> handles;
  bool displayRunning = false;
  int messages = 0;
  bool postScreenSetUp = false;
  bool keyPollRunning = false;
  bool postWaitRunning = false;
};
DisplaySeen seen;

efi::Status RecordingDisplay() {
  ++seen.runs;
  seen.tpl = fw::CurrentTpl();
  seen.handles = EngineFormBrowser().sendFormHandles;
  seen.displayRunning = EngineFormBrowser().displayRunning;
  seen.postScreenSetUp = EnginePostScreen().screenSetUp;
  seen.keyPollRunning = bool(EnginePostScreen().keyPollTimer);
  seen.postWaitRunning = bool(EnginePostFlow().waitTimer);
  // The front end takes the enter-setup request as handled.
  EnginePostFlow().enterSetupRequested = false;
  return status::kSuccess;
}

efi::Status SendForm(std::vector<efi::HiiHandle> handles, efi::BrowserActionRequest* request) {
  return EngineFormBrowser2().SendForm(&EngineFormBrowser2(), handles.data(), handles.size(), nullptr, 0, nullptr,
                                       request);
}

TEST(SendForm, ShowsOnlyListsWithFormsAtApplicationPriorityAndRestoresTheCallers) {
  BrowserRig rig;
  seen = {};
  EngineDisplayLinks().setupMain = RecordingDisplay;
  const efi::HiiHandle forms = rig.engine.machine.Hii()
                                   .Add(test::FormsRig::PackageList(
                                       test::kTuningFormSet, test::SampleFormSet().Package(), test::SampleStrings()))
                                   .value();
  efi::BrowserActionRequest request = 0xEE;
  {
    fw::TplGuard callback(efi::tpl::kCallback);
    EXPECT_EQ(SendForm({rig.list, forms, rig.list}, &request), status::kSuccess);
    EXPECT_EQ(fw::CurrentTpl(), efi::tpl::kCallback);
  }
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.tpl, efi::tpl::kApplication);
  EXPECT_TRUE(seen.displayRunning);
  EXPECT_EQ(seen.handles, std::vector<efi::HiiHandle>{forms});
  EXPECT_EQ(request, efi::browser_request::kNone);
  EXPECT_TRUE(EngineFormBrowser().sendFormHandles.empty());
  EXPECT_FALSE(EngineFormBrowser().displayRunning);
}

void EFIAPI IgnoreTimer(efi::Event, void*) {}

// A SendForm that comes during POST: the POST screen is drawn first, the key poll and the POST
// wait's time-out do not run under the display, and the POST flow's enter-setup request survives.
TEST(SendForm, DrawsThePostScreenFirstAndHoldsThePostTimersWhileTheDisplayRuns) {
  BrowserRig rig;
  seen = {};
  EngineDisplayLinks().setupMain = RecordingDisplay;
  const efi::HiiHandle forms = rig.engine.machine.Hii()
                                   .Add(test::FormsRig::PackageList(
                                       test::kTuningFormSet, test::SampleFormSet().Package(), test::SampleStrings()))
                                   .value();
  constexpr uint64_t kSecond = 10'000'000;
  auto wait = TimerEventCreate(IgnoreTimer, nullptr, efi::TimerDelay::Relative, kSecond, efi::tpl::kCallback);
  ASSERT_TRUE(wait.ok());
  EnginePostFlow().waitTimer = std::move(*wait);
  EnginePostFlow().enterSetupRequested = true;
  efi::BrowserActionRequest request = 0;
  EXPECT_EQ(SendForm({forms}, &request), status::kSuccess);
  EXPECT_EQ(seen.runs, 1);
  EXPECT_TRUE(seen.postScreenSetUp);
  EXPECT_FALSE(seen.keyPollRunning);
  EXPECT_FALSE(seen.postWaitRunning);
  EXPECT_TRUE(EnginePostFlow().enterSetupRequested);
}

TEST(SendForm, RefusesBadCallsAndNestedRuns) {
  BrowserRig rig;
  seen = {};
  EngineDisplayLinks().setupMain = RecordingDisplay;
  EngineDisplayLinks().messageBox = [](std::u16string_view title, std::u16string_view) {
    ++seen.messages;
    EXPECT_EQ(title, u"SendForm Unsupported");
  };
  efi::BrowserActionRequest request = 0;
  EXPECT_EQ(SendForm({}, &request), status::kInvalidParameter);
  EXPECT_EQ(SendForm({rig.list}, &request), status::kNotFound) << "no forms in that list";
  EngineFormBrowser().displayRunning = true;
  EXPECT_EQ(SendForm({rig.list}, &request), status::kUnsupported);
  EXPECT_EQ(seen.messages, 1);
  EXPECT_EQ(seen.runs, 0);
}

TEST(FormDisplayRun, WithoutAFrontEndThereIsNoDisplay) {
  BrowserRig rig;
  EXPECT_EQ(FormDisplayRun(), status::kNotReady);
  EXPECT_FALSE(EngineFormBrowser().displayRunning);
}

TEST(FormBrowser2, TheEnginesInstanceReplacesAnEarlierOne) {
  EngineRig engine;
  static efi::FormBrowser2Protocol earlier{};
  efi::Handle theirs = nullptr;
  ASSERT_EQ(fw::Boot().InstallMultipleProtocolInterfaces(&theirs, &efi::kFormBrowser2ProtocolGuid, &earlier, nullptr),
            status::kSuccess);
  efi::Handle ours = nullptr;
  ASSERT_TRUE(FormBrowser2Install(ours).ok());
  auto handles = fw::LocateHandles(efi::kFormBrowser2ProtocolGuid);
  ASSERT_TRUE(handles.ok());
  ASSERT_EQ(handles->size(), 1u);
  EXPECT_EQ((*handles)[0], ours);
  EXPECT_EQ(fw::LocateProtocol<efi::FormBrowser2Protocol>(efi::kFormBrowser2ProtocolGuid).value(),
            &EngineFormBrowser2());
  ASSERT_EQ(fw::Boot().UninstallMultipleProtocolInterfaces(
                ours, &efi::kFormBrowser2ProtocolGuid, const_cast<efi::FormBrowser2Protocol*>(&EngineFormBrowser2()),
                nullptr),
            status::kSuccess);
}

// ---- Action requests ----------------------------------------------------------------------------

TEST(BrowserActionRequest, EachRequestReachesItsPartOfTheFrontEnd) {
  EngineRig engine;
  static std::vector<std::string> calls;
  FormDisplayLinks& links = EngineDisplayLinks();
  links.confirmResetWithoutSaving = [] { calls.push_back("reset?"); };
  links.confirmSaveAndExit = [] { calls.push_back("save?"); };
  links.confirmExitWithoutSaving = [] { calls.push_back("exit?"); };
  links.navigateBack = [] { calls.push_back("back"); };
  links.formSubmit = [](uint32_t page) { calls.push_back("submit " + std::to_string(page)); };
  links.formDiscard = [](uint32_t page) { calls.push_back("discard " + std::to_string(page)); };
  EngineCurrentPageIndex() = 3;
  namespace req = efi::browser_request;
  const std::pair<efi::BrowserActionRequest, std::vector<std::string>> cases[] = {
      {req::kReset, {"reset?"}},
      {req::kSubmit, {"save?"}},
      {req::kExit, {"exit?"}},
      {req::kFormSubmitExit, {"submit 3", "back"}},
      {req::kFormDiscardExit, {"discard 3", "back"}},
      {req::kFormApply, {"submit 3"}},
      {req::kFormDiscard, {"discard 3"}},
      {req::kReconnect, {}},
  };
  for (const auto& [request, expected] : cases) {
    calls.clear();
    EngineFormBrowser().valueDiscarded = false;
    EXPECT_EQ(BrowserActionRequestHandle(request), status::kSuccess);
    EXPECT_EQ(calls, expected) << request;
    EXPECT_EQ(EngineFormBrowser().valueDiscarded, request == req::kFormDiscardExit || request == req::kFormDiscard)
        << request;
  }
  EngineDisplayLinks() = FormDisplayLinks{};
  EngineFormBrowser() = FormBrowserState{};
}

}  // namespace
}  // namespace vorn::engine

namespace vorn::engine {
namespace {

TEST(VersionStrings, EveryLanguageGetsTheVersionAndYearUntilOneLacksThem) {
  EngineRig engine;
  const efi::HiiHandle own =
      engine.machine.Hii()
          .Add(testfw::PackageListBuilder(kStore)
                   .Strings({{"en-US",
                              {{strings::kVersionLine, u"Version %x.%02x.%04x. Copyright (C) %04x Vorn."},
                               {strings::kSetupTitleLine, u"Setup (C) %04x"}}},
                             {"fr-FR", {{strings::kVersionLine, u"Version %x.%02x.%04x (C) %04x"}}},
                             {"ja-JP", {{strings::kVersionLine, u"Version %x.%02x.%04x %04x"}}}})
                   .Build())
          .value();
  SetEngineHiiHandle(own);
  SetupEnterBootLink();  // POST formats the lines through its link, before any screen shows them.
  EnginePostLinks().versionStringsFormat();
  EXPECT_EQ(HiiStringGet(own, strings::kVersionLine, u"en-US"), u"Version 2.17.1246. Copyright (C) 2018 Vorn.");
  EXPECT_EQ(HiiStringGet(own, strings::kSetupTitleLine, u"en-US"), u"Setup (C) 2018");
  EXPECT_EQ(HiiStringGet(own, strings::kVersionLine, u"fr-FR"), u"Version 2.17.1246 (C) 2018");
  EXPECT_EQ(HiiStringGet(own, strings::kVersionLine, u"ja-JP"), u"Version %x.%02x.%04x %04x")
      << "French lacks its title line, so the loop ends there";
}

}  // namespace
}  // namespace vorn::engine
