// What every front-end screen test stands on: the engine rig's machine, a 1024 x 768 screen behind
// the toolkit with one root view, the page event callback as every control's sink, keys through
// the engine's key map, and the front end's state cleared again afterwards.
#pragma once

#include <gtest/gtest.h>

#include "core/input/action_map.h"
#include "pages/events/dialog_stores.h"
#include "pages/events/page_event_callback.h"
#include "pages/front/front_links.h"
#include "pages/front/gui_state.h"
#include "pages/tree/page_walks.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/frame_buffer.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/application.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/compositor/screen_surface.h"
#include "toolkit/compositor/window_manager.h"
#include "toolkit/input/pointer_dispatcher.h"
#include "toolkit/view/default_view_controller.h"

namespace vorn::features::test {

using engine::rig::EngineRig;

// The loop hooks of the front end: the engine's key map, and one pass for a progress box.
class FrontEndHooks final : public toolkit::ApplicationHooks {
 public:
  uint32_t MapKeyToAction(const efi::KeyCodeRecord& key) override {
    efi::KeyCodeRecord copy = key;
    return engine::KeyToAction(copy);
  }
  void ShowRequestedPage() override {}
  void ApplyHiiChanges() override {}
  bool ProgressActive() override { return pages::Gui().dialogSinglePass; }
};

class ScreenTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 1024;
  static constexpr int32_t kHeight = 768;
  static constexpr uint64_t kPassesMs = 60;

  // Puts the screen up; a fixture calls it once its strings and stores are in place.
  void StartScreen() {
    toolkit::TscTicksPerSecond();
    app().SetHooks(&hooks);
    toolkit::CScreenSurface::Instance().SetOutput(machine().Screen().Protocol(), kWidth, kHeight);
    auto* root = new toolkit::CView();
    root->SetWidth(kWidth);
    root->SetHeight(kHeight);
    toolkit::CWindowManager::Instance().SetRoot(root);
    toolkit::CDefaultViewController::Instance().SetRootView(root);
    toolkit::CDefaultViewController::Instance().SetScreenSize(kWidth, kHeight);
    toolkit::CPointerDispatcher::Instance().PushRoot(root);
    root->Release();  // the default controller holds it
    pages::CurrentDesignScale() = pages::DesignScale::ForScreen(kWidth, kHeight);
    pages::SetPageEventSink(pages::PageEventCallback);
    pages::FrontLinks() = pages::FrontEndLinks{};
  }
  // Clears the front end's state and takes the toolkit down; a fixture calls it after releasing
  // its own screens.
  void StopScreen() {
    pages::PageWalksReset();
    pages::Gui() = pages::GuiState{};
    pages::GuiDialogStores() = pages::DialogStores{};
    pages::FrontLinks() = pages::FrontEndLinks{};
    pages::SetPageEventSink(nullptr);
    toolkit::ToolkitTeardown();
  }

  testfw::Machine& machine() { return rig.machine; }
  static toolkit::CApplication& app() { return toolkit::CApplication::Instance(); }

  // Runs the application's passes for a while: every key pressed before is dispatched.
  void RunPasses(uint64_t ms = kPassesMs) {
    machine().Schedule(fw::Milliseconds(ms), [] { app().SetModalDone(true); });
    app().RunModalLoop();
    app().SetModalDone(false);
  }
  void Press(uint16_t scanCode, char16_t character = 0) {
    machine().PressKey(scanCode, character);
    RunPasses();
  }

  EngineRig rig;
  FrontEndHooks hooks;
};

}  // namespace vorn::features::test
