#include "forms/parse/forms_observer.h"

#include <array>

namespace vorn::engine {

FormsObserver** detail::FormsObserverSlots() {
  static std::array<FormsObserver*, kMaxFormsObservers> slots{};
  return slots.data();
}

efi::Status AddFormsObserver(FormsObserver* observer) {
  FormsObserver** slots = detail::FormsObserverSlots();
  for (size_t i = 0; i < detail::kMaxFormsObservers; ++i) {
    if (slots[i] == observer) return efi::status::kSuccess;
  }
  for (size_t i = 0; i < detail::kMaxFormsObservers; ++i) {
    if (slots[i] == nullptr) {
      slots[i] = observer;
      return efi::status::kSuccess;
    }
  }
  return efi::status::kOutOfResources;
}

void RemoveFormsObserver(FormsObserver* observer) {
  FormsObserver** slots = detail::FormsObserverSlots();
  for (size_t i = 0; i < detail::kMaxFormsObservers; ++i)
    if (slots[i] == observer) slots[i] = nullptr;
}

}  // namespace vorn::engine
