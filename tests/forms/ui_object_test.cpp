// The text-mode object model: the control base, the action source and the hot inputs.
#include <gtest/gtest.h>

#include "board/key_code_input.h"
#include "core/input/key_read.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_hot_input.h"
#include "forms/text/ui_object.h"
#include "tests/firmware/machine.h"

namespace vorn::engine::ui {
namespace {

// The least that Initialize accepts: the valid flag and a nonzero opcode. The test takes away one
// at a time, and token 7 marks whether the record was copied.
ControlRecord ValidRecord() {
  ControlRecord record{};
  record.opcode = 0x1000;
  record.flags = control_flag::kValid;
  record.promptToken = 7;
  return record;
}

TEST(UiControl, InitializeCopiesOnlyAValidRecordWithAnOpcode) {
  UiControl control;
  ControlRecord invalid = ValidRecord();
  invalid.flags = 0;
  EXPECT_EQ(control.Initialize(invalid).status(), status::kUnsupported);
  // A refused record must leave the control's own one as it was, so the token is still 0 here.
  EXPECT_EQ(control.Record().promptToken, 0);
  ControlRecord noOpcode = ValidRecord();
  noOpcode.opcode = 0;
  EXPECT_EQ(control.Initialize(noOpcode).status(), status::kUnsupported);
  ASSERT_TRUE(control.Initialize(ValidRecord()));
  EXPECT_EQ(control.Record().promptToken, 7);
}

TEST(UiControl, ZeroAttributeKeepsThePreviousOne) {
  UiControl control;
  ASSERT_TRUE(control.SetAttributes(0x0F, 0x10));
  // A zero foreground means "keep": 0x0F stays while the background becomes 0x40, and the two
  // combine to 0x4F.
  ASSERT_TRUE(control.SetAttributes(0, 0x40));
  EXPECT_EQ(control.Foreground(), 0x0F);
  EXPECT_EQ(control.Background(), 0x40);
  EXPECT_EQ(control.Attribute(), 0x4F);
  // The base control has no focus or height of its own and refuses both calls.
  EXPECT_EQ(control.SetFocus(true).status(), status::kUnsupported);
  EXPECT_EQ(control.GetControlHeight(nullptr).status(), status::kUnsupported);
}

// Draw goes through a table held in a function-local static, so one table serves all Patchable
// objects and replacing its entry changes Draw for each of them.
struct Patchable : UiControl {
  static ControlOps<Patchable>& Ops() {
    static ControlOps<Patchable> ops{OwnDraw, nullptr};
    return ops;
  }
  static Result<void> OwnDraw(Patchable& self) {
    ++self.ownDraws;
    return Ok();
  }
  Result<void> Draw() override { return Ops().draw(*this); }
  int ownDraws = 0;
};

TEST(ControlOps, AReplacementHoldsForItsScopeOnly) {
  Patchable control;
  {
    // The unary plus turns the captureless lambda into a plain function pointer, the kind of value
    // the table entry holds. The destructor at the end of the block puts OwnDraw back, and the
    // count of 1 afterwards shows that the replaced call never reached it.
    OperationReplacement replaced(
        Patchable::Ops().draw, +[](Patchable&) -> Result<void> { return Fail(status::kUnsupported); });
    EXPECT_EQ(control.Draw().status(), status::kUnsupported);
  }
  EXPECT_TRUE(control.Draw());
  EXPECT_EQ(control.ownDraws, 1);
}

class UiActionTest : public ::testing::Test {
 protected:
  testfw::Machine machine;
  // Declared after the machine, so it is installed once the machine exists and destroyed before
  // it.
  std::unique_ptr<board::KeyCodeInput> input = board::KeyCodeInput::Install().value();
};

TEST_F(UiActionTest, APendingKeyStaysUntilCleared) {
  auto action = UiAction::Create().value();
  machine.PressKey(0, u'a');
  ASSERT_TRUE(action->GetAction());
  // Neither the newer key nor five elapsed ticks may displace a pending action: GetAction succeeds
  // and leaves the 'a' in place until Clear.
  machine.PressKey(0, u'b');
  machine.Advance(5 * kActionTick100ns);
  ASSERT_TRUE(action->GetAction());
  EXPECT_TRUE(action->Record().IsKey());
  EXPECT_EQ(action->Record().key.key.unicodeChar, u'a');
  action->Clear();
  // Ticks win over the waiting key.
  ASSERT_TRUE(action->GetAction());
  EXPECT_TRUE(action->Record().IsTimer());
}

TEST_F(UiActionTest, TicksSinceTheLastReadComeAsOneTimerAction) {
  auto action = UiAction::Create().value();
  // Three ticks that pass before one read are merged into a single action with a count of 3, not
  // queued as three actions.
  machine.Advance(3 * kActionTick100ns);
  ASSERT_TRUE(action->GetAction());
  EXPECT_TRUE(action->Record().IsTimer());
  EXPECT_EQ(action->Record().ticks, 3u);
  action->Clear();
  // Nothing more: the read waits its 50 ms for a key and reports none.
  const uint64_t start = machine.Now100ns();
  // An empty read fails instead of returning an empty action. The machine's simulated clock allows
  // an exact comparison of the time waited.
  EXPECT_EQ(action->GetAction().status(), status::kUnsupported);
  EXPECT_FALSE(action->Pending());
  EXPECT_EQ(machine.Now100ns() - start, kKeyWait100ns);
}

TEST_F(UiActionTest, ALeaseSharesTheRunningLoopsSourceOrOwnsItsOwn) {
  {
    // The outer lease finds no shared source, so it creates one and publishes it in sharedAction;
    // the inner lease borrows that one. They end in reverse order, and the owner clears the
    // pointer so that it does not dangle.
    auto lease = ActionLease::Acquire().value();
    EXPECT_TRUE(lease.Owned());
    EXPECT_EQ(EngineTextLoop().sharedAction, &*lease);
    auto inner = ActionLease::Acquire().value();
    EXPECT_FALSE(inner.Owned());
    EXPECT_EQ(&*inner, &*lease);
  }
  EXPECT_EQ(EngineTextLoop().sharedAction, nullptr);
}

// Shared by the tests below, so each sets it to 0 before counting.
int fired = 0;
void CountFire(void*, UiObject&, void*) { ++fired; }

TEST_F(UiActionTest, AHotKeyWantsItsScanCodeCharacterAndShiftState) {
  UiHotKey f3;
  ASSERT_TRUE(f3.Initialize({.key = {efi::scan::kF3, 0}, .shiftState = 0, .tag = 4}));
  ASSERT_TRUE(f3.SetCallback(nullptr, CountFire, nullptr));
  fired = 0;
  UiAction action;
  struct Case {
    uint16_t scan;
    char16_t character;
    uint32_t shift;
    bool fires;
  };
  // The key was registered with shift state 0, yet the last case fires with kValid set: that bit
  // alone does not count as a held shift key. A stray character or a left shift prevents the
  // match.
  for (const Case& c : {Case{efi::scan::kF3, u'x', 0, false},
                        Case{efi::scan::kF3, 0, efi::shift_state::kValid | efi::shift_state::kLeftShift, false},
                        Case{efi::scan::kF3, 0, efi::shift_state::kValid, true}}) {
    efi::KeyCodeRecord key{};
    key.key = {c.scan, c.character};
    key.shiftState = c.shift;
    action.SetKey(key);
    EXPECT_EQ(f3.HandleAction(action).ok(), c.fires);
    // A hot key that fires consumes the action; one that does not match leaves it pending for
    // another handler.
    EXPECT_EQ(action.Pending(), !c.fires);
  }
  EXPECT_EQ(fired, 1);
}

TEST_F(UiActionTest, AHotClickTakesItsInclusiveAreaOnAShownPage) {
  UiHotClick area;
  ASSERT_TRUE(area.Initialize({.left = 10, .top = 2, .right = 20, .bottom = 3, .tag = 1}));
  ASSERT_TRUE(area.SetCallback(nullptr, CountFire, nullptr));
  fired = 0;
  UiAction action;
  // SetClick takes the row first. Row 3, column 20 is the bottom right corner of the area and
  // still inside; row 4 is just below it and column 9 just left of it.
  action.SetClick(3, 20);
  EXPECT_EQ(area.HandleAction(action).status(), status::kUnsupported);  // no page shown
  EngineTextLoop().currentPage = 1;
  // The same click is tried again without being set anew, so the refusal above must have left it
  // pending.
  EXPECT_TRUE(area.HandleAction(action));
  action.SetClick(4, 20);
  EXPECT_EQ(area.HandleAction(action).status(), status::kUnsupported);
  action.SetClick(2, 9);
  EXPECT_EQ(area.HandleAction(action).status(), status::kUnsupported);
  // The current page is engine-wide state and outlives the fixture, so it is put back to none for
  // later tests.
  EngineTextLoop().currentPage.reset();
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace vorn::engine::ui
