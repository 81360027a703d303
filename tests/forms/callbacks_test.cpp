// Driver callbacks of interactive questions: what the driver is handed, in which order it hears of
// a change, and what the cache keeps after each of its answers; strings through scratch HII
// strings; actions it asks for carried out after the value is stored; the sweeps.
#include <string>

#include "core/entry/engine_entry.h"
#include "core/links/form_engine.h"
#include "core/variables/var_cache_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/parse/forms_observer.h"
#include "forms/parse/package_queue.h"
#include "forms/parse/parse_manager.h"
#include "tests/forms/logic_fixture.h"

namespace vorn::engine::test {
namespace {

enum : efi::QuestionId { kLevel = 0x40, kLabel = 0x41, kPlain = 0x42, kApply = 0x43 };
enum : efi::StringId { kAbc = 5, kConfig = 6 };
constexpr uint8_t kLabelCharacters = 4;
constexpr uint8_t kCallback = op::question_flag::kCallback;

void InteractiveForm(IfrBuilder& ifr) {
  ifr.Form({.id = 1, .title = 1}, [&] {
    ifr.OneOf(Q(kLevel, 0, kCallback), Width::U8, [&] {
      for (uint8_t v = 0; v < 4; ++v) ifr.Option(2, v);
    });
    ifr.String(Q(kLabel, 2, kCallback), 0, kLabelCharacters);
    ifr.Numeric(Q(kPlain, 10), {.width = Width::U8, .max = 9, .step = 1});
    ifr.Action({.prompt = 2, .id = kApply, .flags = kCallback}, kConfig);
  });
}

std::string ActionName(efi::BrowserAction a) {
  switch (a) {
    case efi::browser_action::kChanging: return "changing";
    case efi::browser_action::kChanged: return "changed";
    case efi::browser_action::kRetrieve: return "retrieve";
    case efi::browser_action::kFormOpen: return "open";
    case efi::browser_action::kFormClose: return "close";
    default: return AsciiFormat("action%u", unsigned(a));
  }
}

class CallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    Bytes8 stored(kLogicStoreSize, 0);
    stored[0] = 1;
    stored[2] = 'a';
    stored[4] = 'b';
    rig.PublishForms(InteractiveForm, stored, {{1, u"Logic"}, {2, u"Item"}, {kAbc, u"abc"}, {kConfig, u""}},
                     driver.Handle());
    rig.Parse();
    EngineVariables().settingChangedFlag = false;
  }
  void TearDown() override { SetBrowserActionHandler(nullptr); }

  // What the driver heard, one word a call: the action and the u8 value (or the string's text).
  std::string Heard() {
    std::string out;
    for (const auto& call : driver.callbacks) {
      if (!out.empty()) out += ' ';
      out += ActionName(call.action) + AsciiFormat(":%x", unsigned(call.question));
      if (call.type == op::value_type::kUint8) out += AsciiFormat("=%u", unsigned(call.value.u8));
    }
    return out;
  }

  // The page's part of a change: it saves the old value, puts the new one in the cache, and asks.
  Result<void> Change(efi::QuestionId id, const Bytes8& value) {
    ControlRecord& control = rig.Control(id);
    CallbackSaveOldValue(&control);
    rig.SetValue(id, value);
    return ControlInvokeCallback(control, id, efi::browser_action::kChanging);
  }

  LogicRig rig;
  testfw::ConfigAccessDriver driver{rig.machine, testfw::Path({testfw::PciNode(3, 0)})};
};

struct ChangingCase {
  const char* name;
  efi::Status answer;
  int alterTo;  // the value the driver puts in its place, or -1
  uint8_t cached;
  const char* heard;
};

const ChangingCase kChangingCases[] = {
    {"Accepted", status::kSuccess, -1, 2, "changing:40=2 changed:40=2"},
    {"OnlyChangedIsHandled", status::kUnsupported, -1, 2, "changing:40=2 changed:40=2"},
    {"NotFoundStoresWithoutChanged", status::kNotFound, -1, 2, "changing:40=2"},
    {"RefusedKeepsTheOldValue", status::kAccessDenied, -1, 1, "changing:40=2"},
    {"AlteredByTheDriver", status::kSuccess, 3, 3, "changing:40=2 changed:40=3"},
};

class ChangingTest : public CallbackTest, public testing::WithParamInterface<ChangingCase> {};

TEST_P(ChangingTest, TheCacheKeepsWhatTheAnswerAllows) {
  const ChangingCase& c = GetParam();
  std::vector<uint8_t> cachedDuringCall;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    cachedDuringCall.push_back(rig.Value(kLevel, 1)[0]);
    if (a != efi::browser_action::kChanging) return status::kSuccess;
    if (c.alterTo >= 0) value->u8 = uint8_t(c.alterTo);
    return c.answer;
  };
  const Result<void> result = Change(kLevel, {2});
  EXPECT_EQ(rig.Value(kLevel, 1)[0], c.cached);
  EXPECT_EQ(Heard(), c.heard);
  ASSERT_FALSE(cachedDuringCall.empty());
  EXPECT_EQ(cachedDuringCall[0], 1) << "storage holds the old value while the driver decides";
  EXPECT_EQ(result.ok(), c.answer != status::kAccessDenied);
}

INSTANTIATE_TEST_SUITE_P(Answers, ChangingTest, testing::ValuesIn(kChangingCases),
                         [](const testing::TestParamInfo<ChangingCase>& info) { return std::string(info.param.name); });

TEST_F(CallbackTest, RetrieveStoresOnlyWhatTheDriverAlteredAndMarksNoEdit) {
  int alterTo = -1;
  driver.callback = [&](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    if (alterTo >= 0) value->u8 = uint8_t(alterTo);
    return status::kSuccess;
  };
  const auto writesBefore = rig.machine.Variables().Writes();
  ControlRecord& level = rig.Control(kLevel);
  EXPECT_TRUE(ControlInvokeCallback(level, kLevel, efi::browser_action::kRetrieve).ok());
  EXPECT_EQ(rig.Value(kLevel, 1)[0], 1);
  alterTo = 3;
  EXPECT_TRUE(ControlInvokeCallback(level, kLevel, efi::browser_action::kRetrieve).ok());
  EXPECT_EQ(rig.Value(kLevel, 1)[0], 3);
  EXPECT_FALSE(EngineVariables().settingChangedFlag);
  EXPECT_EQ(rig.machine.Variables().Writes(), writesBefore);
  EXPECT_EQ(Heard(), "retrieve:40=1 retrieve:40=1");
}

TEST_F(CallbackTest, OpeningAndClosingStoreNothing) {
  uint8_t openType = 0;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t type, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    if (a == efi::browser_action::kFormOpen) openType = type;
    value->u8 = 7;
    return status::kSuccess;
  };
  ControlRecord& level = rig.Control(kLevel);
  EXPECT_TRUE(ControlInvokeCallback(level, kLevel, efi::browser_action::kFormOpen).ok());
  EXPECT_TRUE(ControlInvokeCallback(level, kLevel, efi::browser_action::kFormClose).ok());
  EXPECT_EQ(openType, op::value_type::kUndefined);
  EXPECT_EQ(rig.Value(kLevel, 1)[0], 1);
  EXPECT_FALSE(EngineVariables().settingChangedFlag);
}

uint8_t& ValueAtApply() {
  static uint8_t value = 0;
  return value;
}

TEST_F(CallbackTest, AnActionTheDriverAsksForRunsAfterTheValueIsStored) {
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue*,
                        efi::BrowserActionRequest* request) {
    if (a == efi::browser_action::kChanging) *request = efi::browser_request::kFormApply;
    return status::kSuccess;
  };
  SetBrowserActionHandler([](efi::BrowserActionRequest request) -> Result<void> {
    if (request != efi::browser_request::kFormApply) return Fail(status::kInvalidParameter);
    uint8_t value = 0;
    const ControlRecord& level = *Forms().FindQuestion(Forms().Control(1, 0)->hiiHandle, kLevel);
    TRY(VarCacheGetValue(level.variableIndex, IfrGetVarOffset(level), MutableBytes(&value, 1)));
    ValueAtApply() = value;
    return Ok();
  });
  ValueAtApply() = 0;
  EXPECT_TRUE(Change(kLevel, {2}).ok());
  EXPECT_EQ(ValueAtApply(), 2);
}

TEST_F(CallbackTest, AStringTravelsAsAScratchStringThatIsReusedAndBlanked) {
  std::vector<efi::StringId> ids;
  std::vector<std::u16string> texts;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t type, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    EXPECT_EQ(type, op::value_type::kString);
    if (a != efi::browser_action::kChanging) return status::kSuccess;
    ids.push_back(value->string);
    texts.push_back(rig.machine.Hii().String(rig.handle, value->string, "en-US").value_or(u"?"));
    if (texts.size() == 2) value->string = kAbc;  // the driver answers with a text of its own
    return status::kSuccess;
  };
  const Bytes8 xy = {'x', 0, 'y', 0, 0, 0, 0, 0};
  ASSERT_TRUE(Change(kLabel, xy).ok());
  ASSERT_TRUE(Change(kLabel, xy).ok());
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(texts[0], u"xy");
  EXPECT_EQ(rig.Value(kLabel, 8), (Bytes8{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  EXPECT_EQ(rig.machine.Hii().String(rig.handle, ids[0], "en-US").value_or(u"?"), u"");
}

TEST_F(CallbackTest, AnActionIsHandedItsConfigurationStringAndStoresNothing) {
  uint8_t type = 0;
  efi::StringId config = 0;
  driver.callback = [&](efi::BrowserAction, efi::QuestionId, uint8_t t, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    type = t;
    config = value->string;
    return status::kSuccess;
  };
  const Bytes8 before = rig.Stored();
  ControlRecord& apply = rig.Control(kApply);
  EXPECT_TRUE(ControlInvokeCallback(apply, kApply, efi::browser_action::kChanging).ok());
  EXPECT_EQ(type, op::value_type::kOther);
  EXPECT_EQ(config, kConfig);
  EXPECT_EQ(Heard(), "changing:43 changed:43");
  EXPECT_EQ(rig.Stored(), before);
}

TEST_F(CallbackTest, OtherActionsAreRefusedWithoutACall) {
  ControlRecord& level = rig.Control(kLevel);
  for (efi::BrowserAction a : {efi::browser_action::kChanged, efi::browser_action::kSubmitted, efi::BrowserAction{7}})
    EXPECT_EQ(ControlInvokeCallback(level, kLevel, a).status(), status::kUnsupported) << a;
  EXPECT_TRUE(driver.callbacks.empty());
}

TEST_F(CallbackTest, ASweepCallsEveryInteractiveQuestionInFormOrder) {
  driver.callback = [](efi::BrowserAction, efi::QuestionId, uint8_t, efi::IfrTypeValue*, efi::BrowserActionRequest*) {
    return status::kSuccess;
  };
  FormCallbackSweep(efi::browser_action::kFormOpen);
  EXPECT_EQ(Heard(), "open:40 open:41 open:43");
}

TEST_F(CallbackTest, ADriverChangesItsFormsInsideItsCallback) {
  efi::HiiHandle added = nullptr;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue*,
                        efi::BrowserActionRequest*) {
    if (a != efi::browser_action::kChanging) return status::kSuccess;
    IfrBuilder more;
    more.FormSet({.guid = kTuningFormSet, .title = 1},
                 [&] { more.Form({.id = 5, .title = 1}, [&] { more.Text(1); }); });
    added = rig.Publish(ListGuid(9), more, {{1, u"More"}});
    EXPECT_TRUE(rig.machine.Hii().Database().RemovePackageList(rig.handle).ok());
    return status::kSuccess;
  };
  EXPECT_TRUE(Change(kLevel, {2}).ok());
  EXPECT_EQ(rig.Value(kLevel, 1)[0], 2);
  ASSERT_TRUE(PackageNotifyQueueDrain().ok());
  EXPECT_EQ(Forms().FindQuestion(rig.handle, kLevel), nullptr);
  bool shown = false;
  for (uint32_t p = 0; p < Forms().PageCount(); ++p) shown = shown || Forms().Page(p)->hiiHandle == added;
  EXPECT_TRUE(shown);
  // The driver's forms went before CHANGED could reach them.
  EXPECT_EQ(Heard(), "changing:40=2");
}

// A value the driver accepted that the cache cannot take is a failure, even after CHANGED.
TEST_F(CallbackTest, ChangedAfterAFailedStoreReportsTheFailure) {
  ControlRecord& level = rig.Control(kLevel);
  const uint32_t storage = level.variableIndex;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue*,
                        efi::BrowserActionRequest*) {
    // By the time the engine stores the answer the question names storage the cache does not have.
    if (a == efi::browser_action::kChanging) level.variableIndex = Forms().VariableCount() + 1;
    return status::kSuccess;
  };
  const Result<void> result = Change(kLevel, {2});
  level.variableIndex = storage;
  EXPECT_EQ(Heard(), "changing:40=2 changed:40=2");
  EXPECT_FALSE(result.ok());
}

// The engine's teardown tells every interactive question's driver that its form closes while the
// values are still there to hand over; the form logic stays for the boot.
TEST_F(CallbackTest, TheTeardownClosesTheDriversFormsAndKeepsTheFormLogic) {
  std::vector<uint8_t> closing;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId q, uint8_t, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    if (a == efi::browser_action::kFormClose && q == kLevel) closing.push_back(value->u8);
    return status::kSuccess;
  };
  EXPECT_EQ(EngineTeardown(status::kAborted), status::kAborted);
  EXPECT_EQ(Heard(), "close:40=1 close:41 close:43");
  EXPECT_EQ(closing, std::vector<uint8_t>{1});
  EXPECT_NE(EngineFormLinks().submitAllowed, nullptr);
  EXPECT_FALSE(FormsParsed());
}

constexpr efi::Guid kGroup = {0x5EF5E5E6, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
void EFIAPI IgnoreSignal(efi::Event, void*) {}

// A question with a REFRESH_ID, when another driver signals its group: its value is read again
// from storage, its driver is asked with CHANGING, and whoever shows it hears it.
TEST(RefreshGroup, ASignalReadsTheQuestionAgainAsksItsDriverAndTellsTheScreens) {
  LogicRig rig;
  testfw::ConfigAccessDriver driver{rig.machine, testfw::Path({testfw::PciNode(4, 0)})};
  std::vector<uint8_t> asked;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    if (a == efi::browser_action::kChanging) asked.push_back(value->u8);
    return status::kSuccess;
  };
  Bytes8 stored(kLogicStoreSize, 0);
  stored[0] = 1;
  rig.PublishForms(
      [](IfrBuilder& ifr) {
        ifr.Form({.id = 1, .title = 1}, [&] {
          ifr.OneOf(Q(kLevel, 0, kCallback), Width::U8, [&] {
            for (uint8_t v = 0; v < 4; ++v) ifr.Option(2, v);
            ifr.RefreshId(kGroup);
          });
        });
      },
      stored, {{1, u"Logic"}, {2, u"Item"}}, driver.Handle());
  rig.Parse();
  struct Screen final : FormsObserver {
    std::vector<efi::QuestionId> shown;
    void RefreshRequested(ControlRecord& control) override { shown.push_back(control.questionId); }
  } screen;
  ASSERT_EQ(AddFormsObserver(&screen), status::kSuccess);

  stored[0] = 3;  // another driver changed the value behind the engine's back
  rig.machine.Variables().Seed(kLogicStoreName, kLogicStore, LogicRig::kStoreAttributes, stored);
  efi::Event signal = nullptr;
  ASSERT_EQ(fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::tpl::kCallback, IgnoreSignal, nullptr,
                                     &kGroup, &signal),
            status::kSuccess);
  fw::Boot().SignalEvent(signal);
  fw::Boot().CloseEvent(signal);

  EXPECT_EQ(rig.Value(kLevel, 1)[0], 3);
  EXPECT_EQ(asked, std::vector<uint8_t>{3});
  EXPECT_EQ(screen.shown, std::vector<efi::QuestionId>{kLevel});
  RemoveFormsObserver(&screen);
}

TEST_F(CallbackTest, TheStandardDefaultComesFromTheDriverWhenItHasOne) {
  bool hasDefault = false;
  driver.callback = [&](efi::BrowserAction a, efi::QuestionId, uint8_t, efi::IfrTypeValue* value,
                        efi::BrowserActionRequest*) {
    if (a != efi::browser_action::kDefaultStandard || !hasDefault) return status::kUnsupported;
    value->u8 = 3;
    return status::kSuccess;
  };
  ControlRecord& level = rig.Control(kLevel);
  EXPECT_EQ(FormStandardDefault(level), status::kUnsupported);
  EXPECT_EQ(rig.Value(kLevel, 1)[0], 1);
  hasDefault = true;
  EXPECT_EQ(FormStandardDefault(level), status::kSuccess);
  EXPECT_EQ(rig.Value(kLevel, 1)[0], 3);
}

}  // namespace
}  // namespace vorn::engine::test
