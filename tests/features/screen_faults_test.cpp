// Setup's screens while the pool runs out: every pool allocation of a screen failing in turn (its
// tree, its strings, its views' listeners, focus entries and surfaces) ends in the screen working
// or in the failure said to its caller, never in a halt, a sanitizer report or a page left dead;
// the main page takes the keys again afterwards.
#include <gtest/gtest.h>

#include <string>

#include "features/dialogs/popup_list.h"
#include "features/dialogs/progress_box.h"
#include "tests/features/dialogs_fixture.h"
#include "tests/firmware/pool_allocator.h"
#include "toolkit/input/focus_manager.h"
#include "toolkit/input/pointer_dispatcher.h"

namespace vorn::features::test {
namespace {

class ScreenFaultsTest : public DialogsTest {
 protected:
  // Later than the last key a screen's road presses.
  static constexpr uint64_t kKeysDoneMs = 300;

  // Runs the screen with allocation nth failing; false once the screen made fewer allocations.
  template <class Screen>
  bool Faulted(uint64_t nth, Screen screen) {
    ShowMainPage();
    machine().FailAllocation(nth);
    screen();
    const bool fired = !machine().Pool().FailureArmed();
    machine().FailAllocation(0);
    RunPasses(kKeysDoneMs);  // the keys a screen that failed at once did not take go to the main page
    return fired;
  }
  // The main page is back on the screen and has the focus.
  void ExpectMainPageBack(const std::string& what) {
    ShowMainPage();
    EXPECT_EQ(pages::GuiShownPage(), mainPage.get()) << what;
    EXPECT_NE(toolkit::CPointerDispatcher::Instance().FocusManager().FocusedView(), nullptr) << what;
  }
};

TEST_F(ScreenFaultsTest, APopupListWithoutPoolSaysSoOrWorks) {
  efi::PostMenuItem items[2]{};
  items[0].textToken = strings::kButtonYes;
  items[1].textToken = strings::kButtonNo;
  int chosen = 0, outOfPool = 0;
  for (uint64_t nth = 1;; ++nth) {
    const std::string what = "allocation " + std::to_string(nth) + " fails";
    PopupListRelease();  // built anew each time, as at the first call
    efi::Status status = efi::status::kSuccess;
    uint16_t selection = 99;
    const bool fired = Faulted(nth, [&] {
      PressLater(100, efi::scan::kDown);
      PressLater(200, 0, kEnter);
      status = ShowPopupList(nullptr, strings::kSaveSetupValues, 0, items, 2, &selection);
    });
    if (!fired) {
      EXPECT_EQ(status, efi::status::kSuccess) << "without a fault the list works";
      EXPECT_EQ(selection, 1);
      break;
    }
    if (status == efi::status::kOutOfResources) {
      ++outOfPool;
      EXPECT_EQ(selection, 99) << what << ": nothing chosen is reported";
    } else if (status == efi::status::kSuccess) {
      ++chosen;
      EXPECT_LT(selection, 2) << what;
    } else {
      EXPECT_EQ(status, efi::status::kUnsupported) << what << ": the only other answer, nothing chosen";
    }
    ExpectMainPageBack(what);
    ASSERT_LT(nth, 3000u) << "the screen never ends";
  }
  EXPECT_GT(outOfPool, 0) << "the list's records and tree are allocations of the screen";
  EXPECT_GT(chosen, 0);
}

TEST_F(ScreenFaultsTest, AProgressBoxWithoutPoolSaysSoOrDraws) {
  const auto call = [](uintptr_t operation, uintptr_t percent, void** box) {
    return ProgressBoxCallback(operation, u"Flash", u"Writing", nullptr, percent, box, nullptr);
  };
  int outOfPool = 0;
  for (uint64_t nth = 1;; ++nth) {
    const std::string what = "allocation " + std::to_string(nth) + " fails";
    ProgressDialogRelease();
    efi::Status opened = efi::status::kSuccess, updated = efi::status::kSuccess, closed = efi::status::kSuccess;
    const bool fired = Faulted(nth, [&] {
      void* box = nullptr;
      opened = call(1, 0, &box);
      updated = call(2, 40, &box);
      closed = call(3, 100, &box);
    });
    for (efi::Status status : {opened, updated}) {
      EXPECT_TRUE(status == efi::status::kSuccess || status == efi::status::kOutOfResources) << what;
      outOfPool += status == efi::status::kOutOfResources;
    }
    EXPECT_EQ(closed, efi::status::kSuccess) << what;
    if (!fired) break;
    ExpectMainPageBack(what);
    ASSERT_LT(nth, 3000u) << "the screen never ends";
  }
  EXPECT_GT(outOfPool, 0) << "the box's tree is an allocation of the screen";
}

}  // namespace
}  // namespace vorn::features::test
