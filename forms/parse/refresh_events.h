// The event groups of questions that carry a REFRESH_ID: when another driver signals the group,
// the question is read again from its storage. One event per such control, closed when its form
// set goes away.
#pragma once

#include <cstddef>

#include "core/setup_data/records.h"
#include "platform/services/pool_array.h"
#include "platform/uefi/system_table.h"

namespace vorn::engine {

class RefreshEvents {
 public:
  RefreshEvents() = default;
  RefreshEvents(const RefreshEvents&) = delete;
  RefreshEvents& operator=(const RefreshEvents&) = delete;
  ~RefreshEvents() { CloseAll(); }

  // An event in the group whose notification asks the observers to refresh the control.
  Result<void> Create(ControlRecord& control, const efi::Guid& group);
  // Closes the event of a control whose form set is removed.
  void CloseFor(const ControlRecord& control);
  void CloseAll();
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    efi::Event event;
    ControlRecord* control;
  };
  fw::PoolArray<Entry> entries_;
};

}  // namespace vorn::engine
