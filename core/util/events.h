// Timer events with the engine's conventions, and the signalling of a GUID: a null interface
// installed and at once uninstalled on a new handle, so that the protocol notifications other
// drivers registered for the GUID run. The engine uses it as a light-weight event.
#pragma once

#include <cstdint>

#include "platform/services/firmware.h"

namespace vorn::engine {

// A timer (with EVT_NOTIFY_SIGNAL when a notify is given) armed at once; the event is closed
// again when arming fails.
Result<fw::EventHandle> TimerEventCreate(efi::EventNotify notify, void* context, efi::TimerDelay type,
                                         uint64_t period100ns, efi::Tpl tpl);

inline void EventCloseAndClear(fw::EventHandle& event) { event.Close(); }

// A timer notify for time-outs: sets the bool that `context` points at.
void EFIAPI FlagSetNotify(efi::Event event, void* context);

void SignalProtocolGuid(const efi::Guid& guid);

}  // namespace vorn::engine
