#include "core/post/post_popups.h"

#include <algorithm>
#include <vector>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/input/key_read.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/screen/screen_buffer.h"
#include "core/util/text.h"
#include "forms/text/ui_action.h"
#include "forms/text/ui_message_box.h"
#include "forms/values/hii_text.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/post_services.h"
#include "resources/string_tokens.h"

namespace vorn::engine {
namespace {

using ui::MessageBoxRecord;
using ui::UiMessageBox;

constexpr uint32_t kClearScreenStyle = 0x1000;
constexpr uint8_t kProgressType = uint8_t(ui::ButtonSet::Progress);
constexpr uint64_t k100nsPerSecond = 10'000'000;

// The title and text of one back end's box: the tokens are kept, and each call overwrites them.
class BoxTexts {
 public:
  MessageBoxRecord Put(const efi::Char16* title, const efi::Char16* message) {
    title_ = Set(title_, title);
    text_ = Set(text_, message);
    MessageBoxRecord record{};
    record.handle = EnginePackage();
    record.titleToken = title_;
    record.textToken = text_;
    return record;
  }

 private:
  // A remembered token that can no longer be set (its package was registered anew) gives way to
  // a new string.
  static efi::StringId Set(efi::StringId token, const efi::Char16* text) {
    const std::u16string_view value = text != nullptr ? WideView(text) : u"";
    efi::StringId set = token != 0 ? HiiSetStringAllLanguages(EngineHiiHandle(), token, value) : kNoStringToken;
    if (set == kNoStringToken) set = HiiSetStringAllLanguages(EngineHiiHandle(), 0, value);
    return set == kNoStringToken ? 0 : set;
  }

  efi::StringId title_ = 0;
  efi::StringId text_ = 0;
};

// The screen under a modal box, put back when it closes. While the graphical front end runs the
// box keeps the screen itself.
// Whether the screen under a box is kept: there is no text screen to keep, or its copy was made.
// A box whose screen could not be copied is not shown, since nothing could take it off again.
bool ScreenKept(const SavedScreenPtr& saved) { return saved != nullptr || !EngineScreen().active; }

class ScreenUnderBox {
 public:
  ScreenUnderBox() : saved_(ScreenSave()) {}
  bool Kept() const { return ScreenKept(saved_); }
  ~ScreenUnderBox() {
    if (saved_) ScreenRestore(std::move(saved_));
    ScreenFlush();
  }

 private:
  SavedScreenPtr saved_;
};

struct TimedBox {
  ui::UiPtr<UiMessageBox> box;
  fw::EventHandle timer;
  SavedScreenPtr under;
};

struct ProgressBox {
  ui::UiPtr<UiMessageBox> box;
  efi::StringId messageToken = 0;  // the updates' own string, reused by every update
  SavedScreenPtr under;
};

struct PostPopupState {
  BoxTexts messageTexts;
  BoxTexts customTexts;
  BoxTexts timedTexts;
  // Oldest first; each box owns its own timer, so one box's timer closes that box alone.
  std::vector<ui::UiPtr<TimedBox>> timedBoxes;
  std::vector<ui::UiPtr<ProgressBox>> progressBoxes;
};

PostPopupState& State() {
  static PostPopupState state;
  return state;
}

// Puts a closing box's background back. Boxes opened after it drew over it: the next younger box
// takes the older background over instead, so the last one to close restores the clean screen.
template <typename Box>
void CloseStacked(std::vector<ui::UiPtr<Box>>& boxes, Box* closing) {
  auto it = std::find_if(boxes.begin(), boxes.end(), [&](const ui::UiPtr<Box>& b) { return b.get() == closing; });
  if (it == boxes.end()) return;
  const size_t index = size_t(it - boxes.begin());
  ui::UiPtr<Box> owned = std::move(*it);
  boxes.erase(it);
  owned->box.reset();
  if (index < boxes.size()) {
    boxes[index]->under = std::move(owned->under);
  } else if (owned->under) {
    ScreenRestore(std::move(owned->under));
    ScreenFlush();
  }
}

void EFIAPI TimedBoxExpired(efi::Event, void* context) {
  auto* closing = static_cast<TimedBox*>(context);
  CloseStacked(State().timedBoxes, closing);
}

bool CustomSetNeedsButtons(uint8_t type, uint16_t count, const efi::StringId* buttons) {
  return (type == efi::post_box_type::kCustomButtons || count != 0) && buttons == nullptr;
}

// The caller's hot key that the action is, if any.
const efi::PostHotKey* MatchingHotKey(const ui::ActionRecord& action, const efi::PostHotKey* keys, uint16_t count) {
  if (!action.IsKey()) return nullptr;
  for (uint16_t i = 0; i < count; ++i)
    if (keys[i].scanCode == action.key.key.scanCode && keys[i].character == action.key.key.unicodeChar &&
        ShiftStateMatches(action.key.shiftState, keys[i].shiftState))
      return &keys[i];
  return nullptr;
}

void CopyKey(const efi::KeyCodeRecord& from, efi::PostHotKey* to) {
  if (to == nullptr) return;
  to->scanCode = from.key.scanCode;
  to->character = from.key.unicodeChar;
  to->shiftState = from.shiftState;
}

void StoreAnswer(void* context, ui::UiObject&, void* argument) {
  *static_cast<uint8_t*>(context) = static_cast<ui::MessageBoxAnswer*>(argument)->button;
}

// ---- Progress boxes ---------------------------------------------------------------------------

ProgressBox* FindProgressBox(void* handle) {
  for (auto& box : State().progressBoxes)
    if (box.get() == handle) return box.get();
  return nullptr;
}

efi::Status ProgressOpen(const efi::Char16* title, const efi::Char16* message, const efi::Char16* legend,
                         void** handle) {
  if (handle == nullptr) return status::kInvalidParameter;
  auto made = UiMessageBox::Create();
  if (!made) return status::kUnsupported;
  auto entry = ui::UiCreate<ProgressBox>();
  if (!entry) return status::kOutOfResources;
  ProgressBox& progress = **entry;
  progress.box = std::move(*made);
  const efi::HiiHandle engine = EngineHiiHandle();
  (void)HiiSetStringAllLanguages(engine, strings::kProgressBoxTitle, title != nullptr ? WideView(title) : u"");
  (void)HiiSetStringAllLanguages(engine, strings::kProgressBoxMessage, message != nullptr ? WideView(message) : u"");
  MessageBoxRecord record{};
  record.handle = EnginePackage();
  record.titleToken = strings::kProgressBoxTitle;
  record.textToken = strings::kProgressBoxMessage;
  progress.under = ScreenSave();
  if (!ScreenKept(progress.under)) return status::kOutOfResources;
  if (auto initialised = progress.box->Initialize(record); !initialised) return initialised.status();
  if (legend != nullptr) progress.box->SetLegend(std::u16string(WideView(legend)));
  progress.box->SetPercent(0);
  (void)progress.box->SetType(kProgressType);
  (void)progress.box->Draw();
  ScreenFlush();
  *handle = &progress;
  State().progressBoxes.push_back(std::move(*entry));
  return status::kSuccess;
}

efi::Status ProgressUpdate(ProgressBox& progress, const efi::Char16* message, uintptr_t percent, efi::PostHotKey* key) {
  UiMessageBox& box = *progress.box;
  box.SetPercent(percent);
  if (message != nullptr) {
    const efi::StringId set = HiiSetStringAllLanguages(EngineHiiHandle(), progress.messageToken, WideView(message));
    if (set != kNoStringToken) {
      progress.messageToken = set;
      if (box.MessageOpcode().header.opcode == ifr::Opcode::Subtitle) box.MessageOpcode().statement.prompt = set;
    }
  }
  (void)box.Draw();
  ScreenFlush();
  auto action = ui::UiAction::Create();
  if (!action) return action.status();
  if ((*action)->GetAction() && (*action)->Record().IsKey()) CopyKey((*action)->Record().key, key);
  return status::kSuccess;
}

}  // namespace

// ---- Message boxes ------------------------------------------------------------------------------

efi::Status PostMessageBoxRun(const efi::Char16* title, const efi::Char16* message, uint8_t type, uint8_t* answer) {
  const MessageBoxRecord record = State().messageTexts.Put(title, message);
  auto lease = ui::ActionLease::Acquire();
  if (!lease) return lease.status();
  uint8_t chosen = ui::kNoAnswer;
  {
    ScreenUnderBox under;
    if (!under.Kept()) return status::kOutOfResources;
    chosen = ui::MessageBoxShow(record, type);
  }
  if (chosen == ui::kNoAnswer) return status::kOutOfResources;
  if (answer != nullptr) *answer = chosen;
  return status::kSuccess;
}

efi::Status PostCustomMessageBoxRun(const efi::Char16* title, const efi::Char16* message, const efi::Char16* legend,
                                    uint32_t style, uint8_t type, const efi::StringId* buttons, uint16_t buttonCount,
                                    const efi::PostHotKey* hotKeys, uint16_t hotKeyCount, uint8_t* answer,
                                    efi::PostHotKey* key) {
  if (fw::System().conOut == nullptr) return status::kNotReady;
  if (title == nullptr || message == nullptr || CustomSetNeedsButtons(type, buttonCount, buttons) ||
      (hotKeyCount != 0 && hotKeys == nullptr))
    return status::kInvalidParameter;
  if (type == efi::post_box_type::kCustomButtons && buttonCount > ui::kMaxCustomButtons) return status::kUnsupported;

  const MessageBoxRecord record = State().customTexts.Put(title, message);
  auto lease = ui::ActionLease::Acquire();
  if (!lease) return lease.status();
  auto made = UiMessageBox::Create();
  if (!made) return status::kOutOfResources;
  UiMessageBox& box = **made;
  ScreenUnderBox under;
  if (!under.Kept()) return status::kOutOfResources;
  box.SetStyle(uint8_t(style & ~kClearScreenStyle));
  if (legend != nullptr) box.SetLegend(std::u16string(WideView(legend)));
  if (buttons != nullptr) box.SetButtons(std::vector<efi::StringId>(buttons, buttons + buttonCount));
  const auto initialised = box.Initialize(record);
  if (!initialised) return initialised.status();

  (void)box.SetType(type);
  uint8_t chosen = ui::kNoAnswer;
  ui::MessageBoxAnswer argument;
  (void)box.SetCallback(&chosen, StoreAnswer, &argument);
  if ((style & kClearScreenStyle) != 0) ScreenClearAll();

  ui::UiAction& action = **lease;
  bool ended = false;
  while (!ended && chosen == ui::kNoAnswer) {
    action.Clear();
    (void)box.Draw();
    if (!action.GetAction()) continue;
    if (hotKeyCount != 0) {
      if (MatchingHotKey(action.Record(), hotKeys, hotKeyCount) != nullptr) {
        CopyKey(action.Record().key, key);
        ended = true;
        continue;
      }
    } else if (action.Record().IsKey() && type == 0) {
      ended = true;
    }
    (void)box.HandleAction(action);
    ScreenFlush();
  }
  if (chosen != ui::kNoAnswer && answer != nullptr) *answer = chosen;
  return status::kSuccess;
}

efi::Status PostProgressBoxRun(uintptr_t operation, const efi::Char16* title, const efi::Char16* message,
                               const efi::Char16* legend, uintptr_t percent, void** box, efi::PostHotKey* key) {
  switch (operation) {
    case efi::post_progress_operation::kOpen: return ProgressOpen(title, message, legend, box);
    case efi::post_progress_operation::kUpdate: {
      if (box == nullptr) return status::kUnsupported;
      ProgressBox* progress = FindProgressBox(*box);
      if (progress == nullptr) return status::kInvalidParameter;
      return ProgressUpdate(*progress, message, percent, key);
    }
    case efi::post_progress_operation::kClose: {
      if (box == nullptr) return status::kUnsupported;
      ProgressBox* progress = FindProgressBox(*box);
      if (progress == nullptr) return status::kInvalidParameter;
      if (progress->messageToken != 0) HiiStringClearAllLanguages(EngineHiiHandle(), progress->messageToken);
      CloseStacked(State().progressBoxes, progress);
      *box = nullptr;
      return status::kSuccess;
    }
    default: return status::kSuccess;
  }
}

efi::Status PostTimedInfoBoxRun(const efi::Char16* title, const efi::Char16* message, uintptr_t seconds,
                                efi::Event* event) {
  const MessageBoxRecord record = State().timedTexts.Put(title, message);
  auto entry = ui::UiCreate<TimedBox>();
  if (!entry) return entry.status();
  auto made = UiMessageBox::Create();
  if (!made) return made.status();
  TimedBox& timed = **entry;
  timed.box = std::move(*made);
  timed.under = ScreenSave();
  if (!ScreenKept(timed.under)) return status::kOutOfResources;
  if (auto initialised = timed.box->Initialize(record); !initialised) return initialised.status();
  (void)timed.box->SetType(0);
  (void)timed.box->Draw();
  State().timedBoxes.push_back(std::move(*entry));
  if (seconds == 0) return status::kSuccess;

  auto timer = fw::CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kCallback,
                               TimedBoxExpired, &timed);
  if (!timer) return timer.status();
  const efi::Status armed = fw::Boot().SetTimer(timer->get(), efi::TimerDelay::Relative, seconds * k100nsPerSecond);
  if (efi::IsError(armed)) return armed;
  if (event != nullptr) *event = timer->get();
  timed.timer = std::move(*timer);
  return status::kSuccess;
}

size_t PostTimedBoxesOpen() { return State().timedBoxes.size(); }

void PostPopupsRelease() { State() = PostPopupState{}; }

void PostPopupsLink() {
  PostFlowLinks& links = EnginePostLinks();
  links.messageBoxRun = PostMessageBoxRun;
  links.customMessageBoxRun = PostCustomMessageBoxRun;
  links.progressBoxRun = PostProgressBoxRun;
  links.timedInfoBoxRun = PostTimedInfoBoxRun;
  links.menuRun = PostMenuRun;
  links.textEntryRun = PostTextEntryRun;
}

}  // namespace vorn::engine
