// The text browser: an application object with one text page per engine page, each page with the
// six frames of the screen layout, the hot keys and hot-click areas, and the page moves (Escape
// to the page the user came from, the navigation frame's clickable lines). Nothing in the product
// starts it: a text display would create it, make it the instance, and drive it with a loop that
// reads actions, offers them to the application and then to the current page, redraws when asked
// and stops on the exit flag (TextBrowserRun does exactly that).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/text/page_history.h"
#include "forms/text/text_frame.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_hot_input.h"

namespace vorn::engine::ui {

class UiPage : public UiObject {
 public:
  Result<void> Initialize(const PageRecord& record);
  Result<void> Draw() override;
  Result<void> HandleAction(UiAction& action) override;

  const PageRecord& Record() const { return record_; }
  UiFrame* FrameOf(FrameType type) const;
  UiFrame* MainFrame() const { return FrameOf(FrameType::Main); }
  // Sets the text of a frame's memo: the memo's package and its SUBTITLE's prompt.
  void FrameTextSet(FrameType type, efi::HiiHandle handle, efi::StringId token);
  // The help frame shows the focused control's help.
  void HelpTextRefresh();
  bool HasActiveControl() const;

 private:
  Result<void> HandleEscape(UiAction& action);
  void ProcessPackageChanges();

  PageRecord record_{};
  std::vector<UiPtr<UiFrame>> frames_;
};

class UiApplication : public UiObject {
 public:
  static constexpr size_t kHotClicks = 7;

  ~UiApplication() override;
  // Creates the action source, a page per engine page, the hot keys and the hot clicks.
  Result<void> Initialize();
  Result<void> HandleAction(UiAction& action) override;

  UiAction& Action() const { return *action_; }
  uint32_t CurrentPage() const { return currentPage_; }
  void SetCurrentPage(uint32_t index);
  UiPage* PageAt(uint32_t index) const;
  UiPage* Current() const { return PageAt(currentPage_); }
  size_t PageCount() const { return pages_.size(); }

  bool Exit() const { return exit_; }
  void SetExit(bool exit) { exit_ = exit; }
  // Set once a special control started a boot from a page.
  bool Booting() const { return booting_; }
  void SetBooting(bool booting) { booting_ = booting; }
  PageHistory& History() { return history_; }
  // The click being offered to the hot-click areas.
  const ClickRecord& OfferedClick() const { return offeredClick_; }

  // Escape's and the navigation frame's move up: the page the user came from, else the parent.
  void GoToParent(const UiPage& page);
  void PageGoBack();

 private:
  Result<void> AddPage(const PageRecord& record);
  void MakeHotKeys();
  void MakeHotClicks();

  UiPtr<UiAction> action_;
  uint32_t currentPage_ = 0;
  std::vector<UiPtr<UiPage>> pages_;
  std::vector<UiPtr<UiHotKey>> hotKeys_;
  std::array<UiPtr<UiHotClick>, kHotClicks> hotClicks_{};
  bool exit_ = false;
  bool booting_ = false;
  PageHistory history_;
  ClickRecord offeredClick_{};
};

// The text browser, when one runs; null otherwise.
UiApplication*& UiApplicationInstance();
// Makes `app` the instance and keeps it until the engine's teardown destroys it.
void UiApplicationAdopt(UiPtr<UiApplication> app);
// The teardown's part: the kept instance is destroyed and the instance cleared; an instance
// somebody else owns is only forgotten.
void UiApplicationRelease();

// The record of the text browser's current page; null without a text browser.
const PageRecord* CurrentTextPageRecord();

// One pass of the driving loop: reads an action, offers it, and draws the current page when a
// redraw was asked for or an action was consumed. False once the exit flag is set.
bool TextBrowserStep(UiApplication& app);

}  // namespace vorn::engine::ui
