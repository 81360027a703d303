#include "forms/text/ui_action.h"

#include "core/input/key_read.h"
#include "core/util/events.h"

namespace vorn::engine::ui {

Result<UiPtr<UiAction>> UiAction::Create() {
  auto action = TRY(UiCreate<UiAction>());
  // Without the timer the loops still run on keys; only their timed refreshes stop.
  auto timer = TimerEventCreate(Tick, action.get(), efi::TimerDelay::Periodic, kActionTick100ns, efi::tpl::kCallback);
  if (timer) action->timer_ = std::move(*timer);
  return action;
}

void EFIAPI UiAction::Tick(efi::Event, void* context) {
  auto* action = static_cast<UiAction*>(context);
  action->ticks_ = action->ticks_ + 1;
}

Result<void> UiAction::GetAction() {
  if (Pending()) return Ok();
  uint32_t ticks = 0;
  {
    // The tick notify runs at TPL_CALLBACK; taking and zeroing the count above it loses no tick.
    fw::TplGuard guard(efi::tpl::kCallback);
    ticks = ticks_;
    ticks_ = 0;
  }
  if (ticks != 0) {
    record_.type = ActionType::Timer;
    record_.ticks = ticks;
    return Ok();
  }
  auto key = KeyReadWithTimeout();
  // A pointer source may have put a click in place while the key was waited for.
  if (!key) return Pending() ? Ok() : Fail(status::kUnsupported);
  SetKey(*key);
  return Ok();
}

void UiAction::SetKey(const efi::KeyCodeRecord& key) {
  record_ = ActionRecord{};
  record_.type = ActionType::Key;
  record_.key = key;
}

void UiAction::SetClick(uint32_t row, uint32_t column, uint32_t kind) {
  record_ = ActionRecord{};
  record_.type = ActionType::Mouse;
  record_.click.row = row;
  record_.click.column = column;
  record_.click.kind = kind;
}

TextLoopState& EngineTextLoop() {
  static TextLoopState state;
  return state;
}

Result<ActionLease> ActionLease::Acquire() {
  TextLoopState& loop = EngineTextLoop();
  if (loop.sharedAction != nullptr) return ActionLease(loop.sharedAction, nullptr);
  auto owned = TRY(UiAction::Create());
  UiAction* action = owned.get();
  loop.sharedAction = action;
  return ActionLease(action, std::move(owned));
}

ActionLease::ActionLease(ActionLease&& other) noexcept
    : action_(std::exchange(other.action_, nullptr)), owned_(std::move(other.owned_)) {}

ActionLease::~ActionLease() {
  if (owned_ == nullptr) return;
  TextLoopState& loop = EngineTextLoop();
  if (loop.sharedAction == owned_.get()) loop.sharedAction = nullptr;
}

}  // namespace vorn::engine::ui
