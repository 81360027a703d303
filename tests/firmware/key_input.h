// The keyboard behind the console-in handle: one queue of keys that SimpleTextInput and
// SimpleTextInputEx both read, their wait-for-key events, the toggle state, and key notifications
// that run at callback priority when a matching key arrives.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/uefi/protocols/console.h"

namespace vorn::testfw {

class EventQueue;

class KeyInput {
 public:
  explicit KeyInput(EventQueue& events);
  ~KeyInput();
  KeyInput(const KeyInput&) = delete;
  KeyInput& operator=(const KeyInput&) = delete;

  efi::SimpleTextInputProtocol* Plain() { return &plain_.protocol; }
  efi::SimpleTextInputExProtocol* Extended() { return &extended_.protocol; }

  // Queues a key; registered key notifications for it run when the priority allows.
  void Press(const efi::KeyData& key);
  size_t Pending() const { return queue_.size(); }
  uint8_t ToggleState() const { return toggleState_; }
  // Closes the machine's own events before the leak report.
  void ReleaseEvents();

 private:
  struct PlainFace {
    efi::SimpleTextInputProtocol protocol;
    KeyInput* owner;
  };
  struct ExtendedFace {
    efi::SimpleTextInputExProtocol protocol;
    KeyInput* owner;
  };
  struct Registration {
    efi::KeyData key;
    efi::KeyNotifyFunction notify;
  };

  static KeyInput& Of(efi::SimpleTextInputProtocol* self);
  static KeyInput& Of(efi::SimpleTextInputExProtocol* self);
  static efi::Status EFIAPI Reset(efi::SimpleTextInputProtocol* self, efi::Boolean extended);
  static efi::Status EFIAPI ReadKeyStroke(efi::SimpleTextInputProtocol* self, efi::InputKey* key);
  static efi::Status EFIAPI ResetEx(efi::SimpleTextInputExProtocol* self, efi::Boolean extended);
  static efi::Status EFIAPI ReadKeyStrokeEx(efi::SimpleTextInputExProtocol* self, efi::KeyData* key);
  static efi::Status EFIAPI SetState(efi::SimpleTextInputExProtocol* self, uint8_t* toggleState);
  static efi::Status EFIAPI RegisterKeyNotify(efi::SimpleTextInputExProtocol* self, efi::KeyData* key,
                                              efi::KeyNotifyFunction notify, void** handle);
  static efi::Status EFIAPI UnregisterKeyNotify(efi::SimpleTextInputExProtocol* self, void* handle);
  static void EFIAPI SignalWhenKeyWaits(efi::Event event, void* context);
  static void EFIAPI RunKeyNotifications(efi::Event event, void* context);
  static bool Matches(const efi::KeyData& registered, const efi::KeyData& pressed);

  EventQueue& events_;
  PlainFace plain_;
  ExtendedFace extended_;
  std::deque<efi::KeyData> queue_;
  std::deque<efi::KeyData> toNotify_;
  std::vector<std::unique_ptr<Registration>> registrations_;
  efi::Event notifyEvent_ = nullptr;
  uint8_t toggleState_ = efi::toggle_state::kValid;
};

}  // namespace vorn::testfw
