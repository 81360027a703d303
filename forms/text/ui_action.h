// The input source of the engine's text-mode loops: one pending action at a time, a key from the
// key reader, a count of 100 ms timer ticks or a pointer click. A handler that consumes an action
// clears it; until then every read returns the same action.
#pragma once

#include <cstdint>
#include <optional>

#include "core/hooks/hook_table.h"
#include "forms/text/ui_object.h"
#include "platform/services/firmware.h"
#include "platform/uefi/protocols/key_code_input.h"

namespace vorn::engine::ui {

enum class ActionType : uint16_t { None = 0, Key = 1, Timer = 2, Mouse = 3 };

struct ActionRecord {
  ActionType type = ActionType::None;
  efi::KeyCodeRecord key{};  // Key
  uint32_t ticks = 0;        // Timer: the ticks since the last timer action
  ClickRecord click{};       // Mouse: row and column of the click

  bool IsKey() const { return type == ActionType::Key; }
  bool IsTimer() const { return type == ActionType::Timer; }
  bool IsMouse() const { return type == ActionType::Mouse; }
};

// How often the tick counter grows.
inline constexpr uint64_t kActionTick100ns = 1'000'000;  // 100 ms

class UiAction {
 public:
  // Starts the tick timer; an action source without one still reads keys.
  static Result<UiPtr<UiAction>> Create();
  UiAction() = default;
  UiAction(const UiAction&) = delete;
  UiAction& operator=(const UiAction&) = delete;

  // Fills the record when it is empty: ticks win over keys; a key is waited for at most 50 ms, and
  // a click put in place meanwhile is taken instead. EFI_UNSUPPORTED when nothing came.
  Result<void> GetAction();
  void Clear() { record_ = ActionRecord{}; }

  const ActionRecord& Record() const { return record_; }
  bool Pending() const { return record_.type != ActionType::None; }
  // Puts an action in place of the pending one, for handlers that pass a key on as another.
  void SetKey(const efi::KeyCodeRecord& key);
  void SetClick(uint32_t row, uint32_t column, uint32_t kind = 0);

 private:
  static void EFIAPI Tick(efi::Event event, void* context);

  ActionRecord record_;
  volatile uint32_t ticks_ = 0;
  fw::EventHandle timer_;
};

// The engine's running text loop, shared by everything that draws into the text screen while it
// runs: the action source popups read (null while no loop runs), the text browser's current page
// (hot clicks consult it) and what a closing dialog asks of the loop around it.
struct TextLoopState {
  UiAction* sharedAction = nullptr;
  std::optional<uint16_t> currentPage;
  bool redrawRequested = false;
  uint8_t pageChangeKind = 0;
};
TextLoopState& EngineTextLoop();

// The page change a dialog asks for when it closes: redraw the page as it is.
inline constexpr uint8_t kPageChangeRedraw = 2;

// The action source a popup reads: the running loop's, or one of its own that is shared for the
// popup's duration and destroyed with the lease.
class ActionLease {
 public:
  static Result<ActionLease> Acquire();
  ActionLease(ActionLease&& other) noexcept;
  ActionLease& operator=(ActionLease&&) = delete;
  ~ActionLease();

  UiAction& operator*() const { return *action_; }
  UiAction* operator->() const { return action_; }
  bool Owned() const { return owned_ != nullptr; }

 private:
  ActionLease(UiAction* action, UiPtr<UiAction> owned) : action_(action), owned_(std::move(owned)) {}

  UiAction* action_;
  UiPtr<UiAction> owned_;
};

}  // namespace vorn::engine::ui
