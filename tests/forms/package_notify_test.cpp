// Drivers changing their forms while setup runs: the notifications, their pruning, and the pages
// that come and go when the queue is drained.
#include <utility>

#include "forms/config/driver_context.h"
#include "forms/parse/forms_observer.h"
#include "forms/parse/package_queue.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

namespace notify = efi::hii_notify;

constexpr efi::Guid kRefreshGroup = {0x5EF5E5E5, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr efi::Guid kDriverFormSet = {0xD0D0D0D0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr efi::Guid kDriverStore = {0xD0D0D0D1, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A driver's forms in three versions: each has the question 0x30n on form 1.
IfrBuilder DriverForms(efi::QuestionId question, bool withRefresh = false) {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kDriverFormSet, .title = 1}, [&] {
    ifr.VarStore({.id = 1, .guid = kDriverStore, .name = "Driver", .size = 8});
    ifr.Form({.id = 1, .title = 2}, [&] {
      ifr.Checkbox({.prompt = 3, .id = question, .varStore = 1}, 0, [&] {
        if (withRefresh) ifr.RefreshId(kRefreshGroup);
      });
    });
  });
  return ifr;
}

IfrBuilder TriggerForms(efi::FormId form) {
  IfrBuilder ifr;
  ifr.FormSet({.guid = {0x70000000u + form, 0, 0, {}}, .title = 1},
              [&] { ifr.Form({.id = form, .title = 2}, [&] { ifr.Text(3); }); });
  return ifr;
}

// The driver under test: it changes its own forms from inside the HII database's notification of
// another driver's new forms.
struct ChangingDriver {
  FormsRig& rig;
  efi::HiiHandle trigger = nullptr;  // the list whose arrival it answered
  efi::HiiHandle own = nullptr;
  int phase = 0;  // what it does at the next arrival; 0 nothing

  void Answer() {
    auto& database = rig.machine.Hii().Database();
    const int now = std::exchange(phase, 0);  // its own changes notify it too
    if (now == 1) {
      own = rig.Publish(ListGuid(9), DriverForms(0x301));
      ASSERT_TRUE(
          database.UpdatePackageList(own, FormsRig::PackageList(ListGuid(9), DriverForms(0x302).Package(), {})).ok());
      ASSERT_TRUE(database.RemovePackageList(trigger).ok());
    } else if (now == 2) {
      ASSERT_TRUE(
          database.UpdatePackageList(own, FormsRig::PackageList(ListGuid(9), DriverForms(0x303).Package(), {})).ok());
      ASSERT_TRUE(database.RemovePackageList(own).ok());
    }
  }

  static ChangingDriver* current;
  static efi::Status EFIAPI Notify(uint8_t, const efi::Guid*, const efi::HiiPackageHeader*, efi::HiiHandle handle,
                                   efi::HiiDatabaseNotifyType) {
    if (current == nullptr || current->phase == 0 || handle == current->own) return efi::status::kSuccess;
    current->trigger = handle;
    current->Answer();
    return efi::status::kSuccess;
  }
};
ChangingDriver* ChangingDriver::current = nullptr;

std::vector<std::string> Queue() {
  std::vector<std::string> out;
  for (const PackageNotification* n = PackageNotifyQueueOldest(); n != nullptr; n = n->newer)
    out.push_back(AsciiFormat("%a %x",
                              n->type == notify::kNewPack      ? "new"
                              : n->type == notify::kRemovePack ? "remove"
                                                               : "add",
                              unsigned(uintptr_t(n->handle) & 0xFFFF)));
  return out;
}

// The pages that belong to a package list and are shown.
std::vector<std::string> LivePagesOf(efi::HiiHandle handle) {
  std::vector<std::string> out;
  for (uint32_t p = 1; p < Forms().PageCount(); ++p) {
    if (Forms().Page(p)->hiiHandle != handle || !PageIsLive(*Forms().Page(p))) continue;
    for (const std::string& line : PageControls(p)) out.push_back(line);
  }
  return out;
}

TEST(PackageNotify, ADriverAddsUpdatesAndRemovesItsFormsInsideANotification) {
  FormsRig rig;
  ChangingDriver driver{rig};
  ChangingDriver::current = &driver;
  ASSERT_TRUE(rig.machine.Hii()
                  .Database()
                  .RegisterNotify(efi::package_type::kForms, nullptr, ChangingDriver::Notify, notify::kNewPack)
                  .ok());
  rig.Publish(ListGuid(1), SampleFormSet(), SampleStrings());
  ASSERT_TRUE(HiiParseAll().ok());

  // Another driver's forms arrive; inside the notification the driver adds its own, updates them
  // and removes the forms that just arrived.
  driver.phase = 1;
  rig.Publish(ListGuid(2), TriggerForms(7));
  EXPECT_TRUE(PackageNotifyPending());
  EXPECT_EQ(Queue().size(), 4u);
  ASSERT_TRUE(PackageNotifyQueueDrain().ok());
  EXPECT_FALSE(PackageNotifyPending());
  EXPECT_EQ(PackageNotifyQueueCount(), 0u);
  // The driver's forms show as they are now; the removed ones never showed.
  EXPECT_EQ(LivePagesOf(driver.own), std::vector<std::string>{"Checkbox q=302 var=4 prompt=3"});
  EXPECT_TRUE(LivePagesOf(driver.trigger).empty());
  EXPECT_FALSE(FormSetHandleKnown(driver.trigger));

  // The next arrival: the driver updates its forms once more, then removes them.
  driver.phase = 2;
  rig.Publish(ListGuid(3), TriggerForms(8));
  ASSERT_TRUE(PackageNotifyQueueDrain().ok());
  EXPECT_TRUE(LivePagesOf(driver.own).empty());
  EXPECT_EQ(Forms().FindQuestion(driver.own, 0x302), nullptr);
  EXPECT_EQ(LivePagesOf(driver.trigger), std::vector<std::string>{"Text prompt=3"});
  // Its page is left removed, with no controls, until the changes are committed.
  uint32_t removed = 0;
  for (uint32_t p = 1; p < Forms().PageCount(); ++p)
    if (IsRemovedHandle(Forms().Page(p)->hiiHandle)) removed = p;
  ASSERT_NE(removed, 0u);
  EXPECT_EQ(Forms().ControlCount(removed), 0u);
  ASSERT_TRUE(DynamicPagesCommit().ok());
  EXPECT_EQ(Forms().Page(removed)->hiiHandle, nullptr);
  ChangingDriver::current = nullptr;
}

// The front end: which page it shows and what it was told.
struct FrontEnd : FormsObserver {
  std::optional<uint32_t> current;
  std::vector<std::string> told;
  int refreshes = 0;

  std::optional<uint32_t> CurrentPage() override { return current; }
  void PageRemoved(uint32_t page) override { told.push_back(AsciiFormat("removed %u", page)); }
  void PageAttached(uint32_t page, uint32_t) override { told.push_back(AsciiFormat("attached %u", page)); }
  void ShowPage(uint32_t page) override { told.push_back(AsciiFormat("show %u", page)); }
  void RefreshRequested(ControlRecord&) override { ++refreshes; }
};

void EFIAPI Ignore(efi::Event, void*) {}

void SignalGroup(const efi::Guid& group) {
  efi::Event event = nullptr;
  ASSERT_EQ(
      fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::tpl::kCallback, Ignore, nullptr, &group, &event),
      efi::status::kSuccess);
  fw::Boot().SignalEvent(event);
  fw::Boot().CloseEvent(event);
}

TEST(PackageNotify, AnUpdatedFormSetTakesItsOldPagesAndThePageOnScreenShowsAgain) {
  FormsRig rig;
  FrontEnd frontEnd;
  ASSERT_EQ(AddFormsObserver(&frontEnd), efi::status::kSuccess);
  rig.Publish(ListGuid(1), SampleFormSet(), SampleStrings());
  const efi::HiiHandle driver = rig.Publish(ListGuid(2), DriverForms(0x301, true));
  ASSERT_TRUE(HiiParseAll().ok());
  const uint32_t page = Forms().PageCount() - 1;
  const uint32_t variables = Forms().VariableCount();
  ASSERT_EQ(Forms().Page(page)->hiiHandle, driver);
  SignalGroup(kRefreshGroup);
  EXPECT_EQ(frontEnd.refreshes, 1);

  frontEnd.current = page;
  ASSERT_TRUE(rig.machine.Hii()
                  .Database()
                  .UpdatePackageList(driver, FormsRig::PackageList(ListGuid(2), DriverForms(0x302).Package(), {}))
                  .ok());
  EXPECT_EQ(Queue(), (std::vector<std::string>{"remove " + AsciiFormat("%x", unsigned(uintptr_t(driver) & 0xFFFF)),
                                               "add " + AsciiFormat("%x", unsigned(uintptr_t(driver) & 0xFFFF))}));
  ASSERT_TRUE(PackageNotifyQueueDrain().ok());

  EXPECT_EQ(Forms().PageCount() - 1, page);  // no page was added
  EXPECT_EQ(Forms().Page(page)->hiiHandle, driver);
  // The same store, the same variable.
  EXPECT_EQ(LivePagesOf(driver), std::vector<std::string>{"Checkbox q=302 var=4 prompt=3"});
  EXPECT_EQ(Forms().VariableCount(), variables);
  EXPECT_EQ(frontEnd.told, (std::vector<std::string>{AsciiFormat("removed %u", page), AsciiFormat("attached %u", page),
                                                     AsciiFormat("show %u", page)}));
  // The old question's refresh event went with it.
  SignalGroup(kRefreshGroup);
  EXPECT_EQ(frontEnd.refreshes, 1);
  RemoveFormsObserver(&frontEnd);
}

TEST(PackageNotify, TheQueueWaitsWhileDriverCallbacksRun) {
  FormsRig rig;
  rig.Publish(ListGuid(1), SampleFormSet(), SampleStrings());
  ASSERT_TRUE(HiiParseAll().ok());
  const efi::HiiHandle later = rig.Publish(ListGuid(2), DriverForms(0x301));
  EngineDriverCalls().callbackSweep = true;
  ASSERT_TRUE(PackageNotifyQueueDrain().ok());
  EXPECT_TRUE(PackageNotifyPending());
  EXPECT_TRUE(LivePagesOf(later).empty());
  EngineDriverCalls().callbackSweep = false;
  ASSERT_TRUE(PackageNotifyQueueDrain().ok());
  EXPECT_FALSE(PackageNotifyPending());
  EXPECT_EQ(LivePagesOf(later), std::vector<std::string>{"Checkbox q=301 var=4 prompt=3"});
  EXPECT_EQ(DynamicPageCount(), 2u);
}

// ---- Pruning ------------------------------------------------------------------------------------

struct PruneCase {
  const char* name;
  std::vector<std::pair<efi::HiiDatabaseNotifyType, char>> queued;  // 'a', 'b': known lists; 'u': unknown
  std::vector<std::string> left;
  efi::Status status;
  bool expectA = false;  // list a was removed and is expected back
};

const PruneCase kPruneCases[] = {
    {"UnknownRemovalGoes", {{notify::kRemovePack, 'u'}}, {}, status::kNotFound},
    {"UnknownUpdateGoes", {{notify::kAddPack, 'u'}, {notify::kNewPack, 'u'}}, {"new u"}, status::kNotFound},
    {"AddedThenRemovedLeavesNothing",
     {{notify::kNewPack, 'a'}, {notify::kRemovePack, 'a'}, {notify::kNewPack, 'b'}},
     {"new b"},
     status::kSuccess},
    {"RemovalTakesTheListsOtherNotifications",
     {{notify::kAddPack, 'a'}, {notify::kAddPack, 'b'}, {notify::kRemovePack, 'a'}},
     {"add b", "remove a"},
     status::kSuccess},
    {"UpdateAfterRemovalKeepsBoth",
     {{notify::kRemovePack, 'a'}, {notify::kAddPack, 'a'}},
     {"remove a", "add a"},
     status::kSuccess},
    {"RepeatedUpdatesCountOnce",
     {{notify::kAddPack, 'b'}, {notify::kAddPack, 'b'}, {notify::kAddPack, 'b'}},
     {"add b"},
     status::kSuccess},
    {"UpdateOfTheListExpectedBackDropsItsOthers",
     {{notify::kNewPack, 'a'}, {notify::kAddPack, 'a'}},
     {"add a"},
     status::kSuccess,
     true},
};

class QueuePruning : public testing::TestWithParam<PruneCase> {};

TEST_P(QueuePruning, LeavesWhatMustStillBeDone) {
  FormsRig rig;
  const efi::HiiHandle a = rig.Publish(ListGuid(1), SampleFormSet(), SampleStrings());
  const efi::HiiHandle b = rig.Publish(ListGuid(2), DriverForms(0x301));
  ASSERT_TRUE(HiiParseAll().ok());
  const efi::HiiHandle unknown = reinterpret_cast<efi::HiiHandle>(uintptr_t(0x4B11FFF0));
  auto handleOf = [&](char c) { return c == 'a' ? a : c == 'b' ? b : unknown; };
  if (GetParam().expectA) ExpectFormSetBack(a);
  for (const auto& [type, list] : GetParam().queued)
    ASSERT_EQ(PackageNotifyCallback(efi::package_type::kForms, nullptr, nullptr, handleOf(list), type),
              efi::status::kSuccess);

  EXPECT_EQ(PackageNotifyQueueProcess(), GetParam().status);
  std::vector<std::string> left;
  for (const PackageNotification* n = PackageNotifyQueueOldest(); n != nullptr; n = n->newer) {
    const char name = n->handle == a ? 'a' : n->handle == b ? 'b' : 'u';
    left.push_back(std::string(n->type == notify::kNewPack      ? "new "
                               : n->type == notify::kRemovePack ? "remove "
                                                                : "add ") +
                   name);
  }
  EXPECT_EQ(left, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Forms, QueuePruning, testing::ValuesIn(kPruneCases),
                         [](const testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::engine::test
