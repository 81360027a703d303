// What the tests of the main loop, input, animations and drag helpers share: a machine with the
// toolkit torn down after each test, a controller that writes down what its view was told, a
// pointer source that plays a script, and hooks that map keys to their scan codes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"
#include "toolkit/animation/clock.h"
#include "toolkit/app/application.h"
#include "toolkit/app/toolkit_teardown.h"
#include "toolkit/base/ref_ptr.h"
#include "toolkit/view/view.h"
#include "toolkit/view/view_controller.h"

namespace vorn::toolkit::test {

using Log = std::vector<std::string>;

// Writes "name event" (and the position for pointer events) for every event its view gets.
class RecordingController : public CViewController {
 public:
  RecordingController(Log& log, std::string name) : log_(log), name_(std::move(name)) {}

  bool consumeKeys = false;
  std::function<void()> onKey;
  std::function<void()> onClick;

  void OnPress(const PointerEvent& e) override { Note("press", e); }
  void OnRelease(const PointerEvent& e) override { Note("release", e); }
  void OnReleaseOutside(const PointerEvent& e) override { Note("release-outside", e); }
  void OnClick(const PointerEvent& e) override {
    Note("click", e);
    if (onClick) onClick();
  }
  void OnDrag(const PointerEvent& e) override { Note("drag", e); }
  void OnHover(const PointerEvent& e) override { Note("hover", e); }
  void OnLeave(const PointerEvent& e) override { Note("leave", e); }
  void OnMiddleButton(const PointerEvent& e) override { Note("middle", e); }
  bool OnKey(uint32_t action) override {
    log_.push_back(name_ + " key " + std::to_string(action));
    if (onKey) onKey();
    return consumeKeys;
  }
  void OnFocusGained() override { log_.push_back(name_ + " focus"); }
  void OnFocusLost() override { log_.push_back(name_ + " blur"); }

 private:
  void Note(const char* what, const PointerEvent& e) {
    log_.push_back(name_ + " " + what + " " + std::to_string(e.x) + "," + std::to_string(e.y));
  }

  Log& log_;
  std::string name_;
};

// Plays its states one per read; nothing new once they run out.
class ScriptedPointer : public PointerSource {
 public:
  std::deque<PointerState> script;
  int refreshes = 0;

  efi::Status Read(PointerState& state) override {
    if (script.empty()) return efi::status::kNotReady;
    state = script.front();
    script.pop_front();
    return efi::status::kSuccess;
  }
  void Refresh() override { ++refreshes; }
};

// A key's action is its scan code, or its character plus kCharacterBase.
class ScanCodeHooks : public ApplicationHooks {
 public:
  static constexpr uint32_t kCharacterBase = 0x10000;

  int pageShows = 0;
  int hiiPasses = 0;
  bool progressActive = false;

  uint32_t MapKeyToAction(const efi::KeyCodeRecord& key) override {
    return key.key.scanCode != 0 ? key.key.scanCode : kCharacterBase + key.key.unicodeChar;
  }
  void ShowRequestedPage() override { ++pageShows; }
  void ApplyHiiChanges() override { ++hiiPasses; }
  bool ProgressActive() override { return progressActive; }
};

// A machine, the clock calibrated before the test begins, and every toolkit singleton gone
// after it: each test starts as a fresh setup run.
class ToolkitTest : public ::testing::Test {
 protected:
  explicit ToolkitTest(testfw::Machine::Options options = {.withHii = false}) : machine(options) {
    TscTicksPerSecond();
    CApplication::Instance().SetHooks(&hooks);
  }
  ~ToolkitTest() override {
    views.clear();
    ToolkitTeardown();
  }

  // A view at (x, y) under the parent (a new root when null) that takes pointer events and
  // reports to the log under `name`.
  CView* Make(CView* parent, const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h) {
    CView* view = parent != nullptr ? new CView(parent) : new CView();
    if (parent == nullptr) views.push_back(RefPtr<CView>::Adopt(view));
    view->SetX(x);
    view->SetY(y);
    view->SetWidth(w);
    view->SetHeight(h);
    view->SetPointerEnabled(true);
    auto* controller = new RecordingController(log, name);
    view->SetController(controller);
    controller->Release();
    return view;
  }
  static RecordingController& Recorder(CView* view) { return *static_cast<RecordingController*>(view->Controller()); }

  // Runs test code after `ms` of virtual time.
  void After(uint64_t ms, std::function<void()> action) { machine.Schedule(fw::Milliseconds(ms), std::move(action)); }
  uint64_t NowMs() const { return machine.Now100ns() / fw::Milliseconds(1); }

  testfw::Machine machine;
  ScanCodeHooks hooks;
  Log log;
  std::vector<RefPtr<CView>> views;  // roots made by Make
};

}  // namespace vorn::toolkit::test
