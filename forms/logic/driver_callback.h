// The drivers' Config Access callbacks for their interactive questions. When the user changes such
// a question, when setup opens and closes its forms, when values are retrieved and when defaults
// load, the engine hands the driver the question's value; the driver may accept it, alter it,
// refuse it or ask the browser for an action (submit, discard, exit ...), and it may call back
// into the engine or change its forms while it runs.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/setup_data/records.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// The Config Access protocol of the driver that registered the package list.
Result<efi::HiiConfigAccessProtocol*> ConfigAccessOf(efi::HiiHandle handle);

// What Form Browser2 does with an action a driver asks for (submit, discard, exit ...). Until the
// browser installs its handler a request is carried out by no one.
using BrowserActionHandler = Result<void> (*)(efi::BrowserActionRequest request);
void SetBrowserActionHandler(BrowserActionHandler handler);

// One call of the driver's Callback with the engine's marks set around it; then the page changes
// the driver made are committed and the action it asked for is carried out. The driver's failure,
// else the action's.
Result<void> DriverCallbackInvoke(efi::HiiHandle handle, efi::QuestionId questionId, uint8_t type,
                                  efi::IfrTypeValue* value, efi::BrowserAction action);

// Calls the driver of an interactive question with its value for one browser action: CHANGING
// (the cache then holds the old value while the driver sees the new one), RETRIEVE, FORM_OPEN,
// FORM_CLOSE, DEFAULT_STANDARD or DEFAULT_MANUFACTURING; any other action is EFI_UNSUPPORTED.
//
// What the driver answers decides what the cache keeps. For CHANGING, success, EFI_NOT_FOUND and
// EFI_UNSUPPORTED (a driver that only handles CHANGED) store the new value, and all but
// EFI_NOT_FOUND then send CHANGED; any other failure keeps the old value. RETRIEVE stores, as no
// edit, only what the driver altered. The defaults store the driver's default; EFI_UNSUPPORTED
// means it has none. FORM_OPEN and FORM_CLOSE store nothing. An action the driver asks for runs
// after the value is stored.
Result<void> ControlInvokeCallback(ControlRecord& control, efi::QuestionId questionId, efi::BrowserAction action);

// CHANGING with the question's prompt string as the value: the text pages' periodic refresh of
// action controls.
Result<void> ControlInvokePromptCallback(const ControlRecord& control, efi::QuestionId questionId);

// A page about to change an interactive question saves its value (null only forgets the saved
// one), and a password or string page the new text, for the next ControlInvokeCallback.
void CallbackSaveOldValue(const ControlRecord* control);
void CallbackSaveNewText(const ControlRecord* control, std::u16string_view text);

// The action for every interactive question of the forms, in page order.
void CallbacksInvokeAll(efi::BrowserAction action);

// Frees what the callbacks keep between calls.
void CallbackScratchRelease();

}  // namespace vorn::engine
