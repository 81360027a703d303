/*
 * Feeds test key presses to driver code through two text-input protocols that drain one shared
 * queue, so a key read through either is gone for the other. Press stamps a key, queues it for the
 * readers, and puts a second copy on a separate list when a registration matches. An event
 * callback empties that list later, so notifications do not depend on anyone reading the key.
 */
#include "tests/firmware/key_input.h"

#include <algorithm>

#include "tests/firmware/event_queue.h"

namespace vorn::testfw {

KeyInput::KeyInput(EventQueue& events) : events_(events) {
  // The protocol functions receive only the interface pointer; this back pointer is how Of gets
  // from it to the object.
  plain_.owner = this;
  plain_.protocol.Reset = Reset;
  plain_.protocol.ReadKeyStroke = ReadKeyStroke;
  extended_.owner = this;
  extended_.protocol.Reset = ResetEx;
  extended_.protocol.ReadKeyStrokeEx = ReadKeyStrokeEx;
  extended_.protocol.SetState = SetState;
  extended_.protocol.RegisterKeyNotify = RegisterKeyNotify;
  extended_.protocol.UnregisterKeyNotify = UnregisterKeyNotify;
  const uint32_t waitType = efi::event_type::kNotifyWait;
  // A wait-type event runs its notification when it is checked or waited on, so the queue is
  // looked at on demand and Press signals neither wait event.
  events_.Create(waitType, efi::tpl::kNotify, SignalWhenKeyWaits, this, nullptr, &plain_.protocol.waitForKey);
  events_.Create(waitType, efi::tpl::kNotify, SignalWhenKeyWaits, this, nullptr, &extended_.protocol.waitForKeyEx);
  events_.Create(efi::event_type::kNotifySignal, efi::tpl::kCallback, RunKeyNotifications, this, nullptr,
                 &notifyEvent_);
  for (efi::Event event : {plain_.protocol.waitForKey, extended_.protocol.waitForKeyEx, notifyEvent_})
    events_.MarkInternal(event);
}

KeyInput::~KeyInput() = default;

void KeyInput::ReleaseEvents() {
  for (efi::Event* event : {&plain_.protocol.waitForKey, &extended_.protocol.waitForKeyEx, &notifyEvent_}) {
    // Nulling the member lets a second call skip it, and a null notifyEvent_ also stops Press from
    // listing keys for notification.
    if (*event != nullptr) events_.Close(*event);
    *event = nullptr;
  }
}

// The cast holds because protocol is the first member of its face and so shares its address; a
// member placed before it would break this.
KeyInput& KeyInput::Of(efi::SimpleTextInputProtocol* self) { return *reinterpret_cast<PlainFace*>(self)->owner; }
KeyInput& KeyInput::Of(efi::SimpleTextInputExProtocol* self) { return *reinterpret_cast<ExtendedFace*>(self)->owner; }

void KeyInput::Press(const efi::KeyData& key) {
  efi::KeyData stamped = key;
  // A key without a toggle state of its own takes the one last set through SetState, so
  // registrations that name a toggle state can match it.
  if (stamped.state.toggleState == 0) stamped.state.toggleState = toggleState_;
  queue_.push_back(stamped);
  const bool anyMatch = std::any_of(registrations_.begin(), registrations_.end(),
                                    [&](const auto& registration) { return Matches(registration->key, stamped); });
  if (anyMatch && notifyEvent_ != nullptr) {
    toNotify_.push_back(stamped);
    events_.Signal(notifyEvent_);
  }
}

// The registered side decides what counts: a state without its valid bit matches anything. F2
// registered with shift state 0 matches F2 with any modifiers, while a valid shift state must be
// equal bit for bit.
bool KeyInput::Matches(const efi::KeyData& registered, const efi::KeyData& pressed) {
  if (registered.key.scanCode != pressed.key.scanCode || registered.key.unicodeChar != pressed.key.unicodeChar)
    return false;
  if ((registered.state.shiftState & efi::shift_state::kValid) != 0 &&
      registered.state.shiftState != pressed.state.shiftState)
    return false;
  if ((registered.state.toggleState & efi::toggle_state::kValid) != 0 &&
      registered.state.toggleState != pressed.state.toggleState)
    return false;
  return true;
}

void EFIAPI KeyInput::SignalWhenKeyWaits(efi::Event event, void* context) {
  auto& self = *static_cast<KeyInput*>(context);
  if (!self.queue_.empty()) self.events_.Signal(event);
}

void EFIAPI KeyInput::RunKeyNotifications(efi::Event, void* context) {
  auto& self = *static_cast<KeyInput*>(context);
  // Several presses may be behind one run of this callback, so it drains the whole list, including
  // keys that a notification adds meanwhile.
  while (!self.toNotify_.empty()) {
    efi::KeyData key = self.toNotify_.front();
    self.toNotify_.pop_front();
    // A notification may unregister itself or others; the matching set is taken first.
    std::vector<efi::KeyNotifyFunction> matching;
    for (const auto& registration : self.registrations_)
      if (Matches(registration->key, key)) matching.push_back(registration->notify);
    for (efi::KeyNotifyFunction notify : matching) notify(&key);
  }
}

efi::Status EFIAPI KeyInput::Reset(efi::SimpleTextInputProtocol* self, efi::Boolean) {
  // Only unread keys are dropped; keys in toNotify_ still reach their callbacks, and the toggle
  // state stays.
  Of(self).queue_.clear();
  return efi::status::kSuccess;
}

efi::Status EFIAPI KeyInput::ResetEx(efi::SimpleTextInputExProtocol* self, efi::Boolean) {
  Of(self).queue_.clear();
  return efi::status::kSuccess;
}

efi::Status EFIAPI KeyInput::ReadKeyStroke(efi::SimpleTextInputProtocol* self, efi::InputKey* key) {
  if (key == nullptr) return efi::status::kInvalidParameter;
  auto& queue = Of(self).queue_;
  // The plain protocol has no way to tell a lone shift key; such presses are passed over.
  while (!queue.empty() && queue.front().key.scanCode == efi::scan::kNull && queue.front().key.unicodeChar == 0)
    queue.pop_front();
  // The skipped presses have left the shared queue for good, so ReadKeyStrokeEx no longer sees
  // them either.
  if (queue.empty()) return efi::status::kNotReady;
  *key = queue.front().key;
  queue.pop_front();
  return efi::status::kSuccess;
}

efi::Status EFIAPI KeyInput::ReadKeyStrokeEx(efi::SimpleTextInputExProtocol* self, efi::KeyData* key) {
  if (key == nullptr) return efi::status::kInvalidParameter;
  auto& queue = Of(self).queue_;
  if (queue.empty()) return efi::status::kNotReady;
  *key = queue.front();
  queue.pop_front();
  return efi::status::kSuccess;
}

efi::Status EFIAPI KeyInput::SetState(efi::SimpleTextInputExProtocol* self, uint8_t* toggleState) {
  if (toggleState == nullptr) return efi::status::kInvalidParameter;
  if ((*toggleState & efi::toggle_state::kValid) == 0) return efi::status::kUnsupported;
  Of(self).toggleState_ = *toggleState;
  return efi::status::kSuccess;
}

efi::Status EFIAPI KeyInput::RegisterKeyNotify(efi::SimpleTextInputExProtocol* self, efi::KeyData* key,
                                               efi::KeyNotifyFunction notify, void** handle) {
  if (key == nullptr || notify == nullptr || handle == nullptr) return efi::status::kInvalidParameter;
  auto& registrations = Of(self).registrations_;
  for (const auto& registration : registrations) {
    // Matches is one-sided, so it is asked both ways. F2 with no valid state and F2 with a valid
    // Ctrl state match in one direction only and stay two registrations.
    if (registration->notify == notify && Matches(registration->key, *key) && Matches(*key, registration->key)) {
      *handle = registration.get();
      return efi::status::kSuccess;
    }
  }
  // The handle is the address of the heap-held Registration, which stays put when the vector
  // grows.
  registrations.push_back(std::make_unique<Registration>(Registration{*key, notify}));
  *handle = registrations.back().get();
  return efi::status::kSuccess;
}

efi::Status EFIAPI KeyInput::UnregisterKeyNotify(efi::SimpleTextInputExProtocol* self, void* handle) {
  auto& registrations = Of(self).registrations_;
  // The handle is compared and not dereferenced, so null or an unknown pointer ends in
  // kInvalidParameter.
  const auto found = std::find_if(registrations.begin(), registrations.end(),
                                  [&](const auto& registration) { return registration.get() == handle; });
  if (found == registrations.end()) return efi::status::kInvalidParameter;
  registrations.erase(found);
  return efi::status::kSuccess;
}

}  // namespace vorn::testfw
