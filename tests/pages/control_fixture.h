// A screen for the controls' tests: the in-memory machine at 1024 x 768 (design scale 1) behind
// the toolkit, keys through the application's key path (the engine's key map), the pointer
// through the dispatcher, and a sink that writes down every event a control reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/action_map.h"
#include "pages/front/gui_state.h"
#include "pages/tree/attributes.h"
#include "pages/tree/page_item.h"
#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/control_services.h"
#include "pages/widgets/focus_trail.h"
#include "platform/services/firmware.h"
#include "tests/firmware/frame_buffer.h"
#include "tests/firmware/machine.h"
#include "toolkit/animation/animation_manager.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/application.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/view/view.h"

namespace vorn::pages::control_test {

// An event as the sink saw it, with its text copied.
struct Seen {
  uint32_t code = 0;
  std::optional<uint32_t> detail;
  std::optional<uint64_t> number;
  std::optional<std::u16string> text;
  uint32_t inputState = 0;  // the setup services' input-state word at the report
};

inline std::vector<Seen>& SeenEvents() {
  static std::vector<Seen> seen;
  return seen;
}

inline void RecordEvent(ItemDescriptor*, const PageEvent& event) {
  Seen seen{.code = event.code, .detail = event.detail};
  if (const auto* number = std::get_if<uint64_t>(&event.value)) seen.number = *number;
  if (const auto* text = std::get_if<std::u16string_view>(&event.value)) seen.text = std::u16string(*text);
  if (const uint32_t* input = Services().inputState) seen.inputState = *input;
  SeenEvents().push_back(seen);
}

inline uint32_t CodeOf(EventCode code) { return static_cast<uint32_t>(code); }

class EngineKeyHooks final : public toolkit::ApplicationHooks {
 public:
  uint32_t MapKeyToAction(const efi::KeyCodeRecord& key) override {
    efi::KeyCodeRecord copy = key;
    return engine::KeyToAction(copy);
  }
  void ShowRequestedPage() override {}
  void ApplyHiiChanges() override {}
  bool ProgressActive() override { return false; }
};

class ControlTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 1024;
  static constexpr int32_t kHeight = 768;

  // With the firmware's HII when the controls read strings of a package.
  explicit ControlTest(bool withHii = false)
      : machine(testfw::Machine::Options{.screenWidth = kWidth, .screenHeight = kHeight, .withHii = withHii}) {
    toolkit::TscTicksPerSecond();
    app().SetHooks(&hooks);
    toolkit::CScreenSurface::Instance().SetOutput(machine.Screen().Protocol(), kWidth, kHeight);
    root = toolkit::RefPtr<toolkit::CView>::Adopt(new toolkit::CView());
    root->SetWidth(kWidth);
    root->SetHeight(kHeight);
    toolkit::CWindowManager::Instance().SetRoot(root.get());
    toolkit::CPointerDispatcher::Instance().PushRoot(root.get());
    CurrentDesignScale() = DesignScale::ForScreen(kWidth, kHeight);
    SeenEvents().clear();
  }
  ~ControlTest() override {
    root.reset();
    SetPageTransitionIdle(true);
    Gui() = GuiState{};
    toolkit::ToolkitTeardown();
  }

  static toolkit::CApplication& app() { return toolkit::CApplication::Instance(); }

  // A control under the root (or the parent), bound to the recording sink with a descriptor.
  template <class Control, class... Args>
  Control* Make(int32_t x, int32_t y, int32_t w, int32_t h, Args&&... args) {
    auto* control = new Control(root.get(), std::forward<Args>(args)...);
    control->Release();  // its view keeps it
    toolkit::CView& view = *control->View();
    view.SetX(x);
    view.SetY(y);
    view.SetWidth(w);
    view.SetHeight(h);
    control->SetDescriptor(&descriptor);
    control->SetEventCallback(RecordEvent);
    return control;
  }

  // Gives the control the keyboard focus through the focus managers.
  static void Focus(CControlBase& control) {
    toolkit::CView* view = control.View();
    view->SetFocusable(true);
    app().BroadcastAddFocusable(view, true);
    app().BroadcastSetFocus(view);
  }

  // Runs the application's passes for a short while: every key pressed before is dispatched.
  void RunPasses() {
    machine.Schedule(fw::Milliseconds(kPassesMs), [] { app().SetModalDone(true); });
    app().RunModalLoop();
    // The animation manager ticks from the front end's loop hooks, which tests have none of.
    machine.Advance(fw::Milliseconds(kPassesMs));
    toolkit::CAnimationManager::Instance().Tick();
  }
  void Press(uint16_t scanCode, char16_t character = 0, uint32_t shift = 0) {
    machine.PressKey(scanCode, character, shift);
    RunPasses();
  }
  void Type(std::u16string_view text) {
    for (char16_t c : text) Press(0, c);
  }

  // The attribute list of the records, in design pixels.
  static AttributeList Attributes(std::initializer_list<AttributeEntry> entries) {
    return AttributeListBuild(AttributeTable(entries.begin(), entries.size()), DesignScale{});
  }

  static std::vector<uint32_t> Codes() {
    std::vector<uint32_t> codes;
    for (const Seen& seen : SeenEvents()) codes.push_back(seen.code);
    return codes;
  }

  static constexpr uint64_t kPassesMs = 120;  // longer than a control's scroll

  testfw::Machine machine;
  EngineKeyHooks hooks;
  toolkit::RefPtr<toolkit::CView> root;
  ItemDescriptor descriptor;
};

inline OptionsRecord Options(std::initializer_list<std::u16string> texts) {
  OptionsRecord options;
  for (const std::u16string& text : texts) options.items.push_back(OptionItem{.text = text, .hasText = true});
  return options;
}

}  // namespace vorn::pages::control_test
