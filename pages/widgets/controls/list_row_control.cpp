/*
 * Gives the row a command whose callback reports Activate for the row itself, so that Enter, which
 * OnKey turns into Activate(), ends in the page event.
 */
#include "pages/widgets/controls/list_row_control.h"

#include "core/input/action_map.h"

namespace vorn::pages {
namespace {

using engine::EngineAction;

void ReportActivation(CControlBase& row, uint32_t) { row.Report(PageEvent::Of(EventCode::Activate)); }

}  // namespace

CListRowControl::CListRowControl(toolkit::CView* parent)
    : CListItemControl(parent, parent != nullptr ? parent->Width() : 0) {
  // The argument is 0 because ReportActivation ignores it; a row outside a list box has no index
  // to pass.
  SetActivateCommand(CActivateCommand::Create(*this, ReportActivation), 0);
}

bool CListRowControl::OnKey(uint32_t action) {
  if (action == Code(EngineAction::Tab)) return false;
  if (action == Code(EngineAction::Enter)) {
    Activate();
    return true;
  }
  return CControlBase::OnKey(action);
}

void CListRowControl::OnFocusGained() {
  CControlBase::OnFocusGained();  // NOLINT(bugprone-parent-virtual-call): on its own it reports focus as any control
  ApplyStateColours();
}

}  // namespace vorn::pages
