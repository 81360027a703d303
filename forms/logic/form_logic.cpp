#include "forms/logic/form_logic.h"

#include "core/links/form_engine.h"
#include "forms/browser/form_browser.h"
#include "forms/browser/form_display.h"
#include "forms/expr/ifr_code.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/driver_callback.h"
#include "forms/pages/page_walks.h"
#include "forms/parse/forms_observer.h"
#include "forms/records/ifr_accessors.h"

namespace vorn::engine {
namespace {

class RefTargets : public FormsObserver {
 public:
  void TablesCommitted() override { RefTargetsResolveAll(); }
  void FormsRebound() override { RefTargetsResolveAll(); }
};

RefTargets& RefTargetsObserver() {
  static RefTargets observer;
  return observer;
}

efi::Status AskStandardDefault(ControlRecord& control) {
  CallbackSaveOldValue(nullptr);
  return ControlInvokeCallback(control, control.questionId, efi::browser_action::kDefaultStandard).status();
}

bool SubmitAllowed() { return !NoSubmitCheckAll(); }

Result<void> CarryOutRequest(efi::BrowserActionRequest request) { return Check(BrowserActionRequestHandle(request)); }

// A driver's FORM_APPLY, FORM_DISCARD and the exits that go with them act on the page shown.
void SubmitPage(uint32_t pageIndex) { static_cast<void>(PageSubmit(pageIndex)); }
void DiscardPage(uint32_t pageIndex) { static_cast<void>(PageDiscard(pageIndex)); }

}  // namespace

void FormLogicInstall() {
  SetOptionConditionEvaluator(ConditionStateAt);
  FormEngineLinks& links = EngineFormLinks();
  links.callbackSweep = CallbacksInvokeAll;
  links.standardDefault = AskStandardDefault;
  links.submitAllowed = SubmitAllowed;
  SetBrowserActionHandler(CarryOutRequest);
  FormDisplayLinks& display = EngineDisplayLinks();
  if (display.formSubmit == nullptr) display.formSubmit = SubmitPage;
  if (display.formDiscard == nullptr) display.formDiscard = DiscardPage;
  RemoveFormsObserver(&RefTargetsObserver());
  static_cast<void>(AddFormsObserver(&RefTargetsObserver()));
}

void FormLogicRelease() {
  SetOptionConditionEvaluator(nullptr);
  FormEngineLinks& links = EngineFormLinks();
  links.callbackSweep = nullptr;
  links.standardDefault = nullptr;
  links.submitAllowed = nullptr;
  SetBrowserActionHandler(nullptr);
  FormDisplayLinks& display = EngineDisplayLinks();
  if (display.formSubmit == SubmitPage) display.formSubmit = nullptr;
  if (display.formDiscard == DiscardPage) display.formDiscard = nullptr;
  RemoveFormsObserver(&RefTargetsObserver());
  CallbackScratchRelease();
  IfrCodeCopiesRelease();
}

}  // namespace vorn::engine
