// CActivateCommand: the small reference-counted command a control runs to report an activation.
// Rows of a list run their list's command with their index; switches, buttons and image check
// boxes run their own. The command remembers its owner weakly, so a command that outlives its
// owner (a row released after its list) runs nothing.
#pragma once

#include <cstdint>

#include "toolkit/base/ref_ptr.h"
#include "toolkit/base/weak_ptr.h"

namespace vorn::pages {

class CControlBase;

class CActivateCommand {
 public:
  using Handler = void (*)(CControlBase& owner, uint32_t argument);

  // Starts with one reference, its creator's.
  static toolkit::RefPtr<CActivateCommand> Create(CControlBase& owner, Handler handler);

  void AddRef() { ++refCount_; }
  void Release();
  void Run(uint32_t argument);

 private:
  CActivateCommand(CControlBase& owner, Handler handler);
  ~CActivateCommand() = default;

  toolkit::WeakPtr<CControlBase> owner_;
  Handler handler_;
  int32_t refCount_ = 1;
};

}  // namespace vorn::pages
