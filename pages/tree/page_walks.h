// From a page-item tree to controls on the screen: the control factory, the walks that create,
// bind, update and drop a tree's controls, and PageItemShow, which puts a page on the screen with
// its focus. After the first show every change is a raised pending-update code that
// PageItemApplyUpdates carries out.
#pragma once

#include "pages/tree/page_item.h"

namespace vorn::toolkit {
class CView;
class CViewController;
}  // namespace vorn::toolkit

namespace vorn::pages {

// The control for the node's kind under `parent` (null for kinds without one). The factory's own
// reference is dropped: the control lives as long as its view.
CControlBase* ControlFactoryCreate(PageItem& node, toolkit::CView* parent);

// Creates the missing controls of a subtree.
void PageItemCreateWidgets(PageItem& node);
enum class BindPass : uint8_t { Describe = 1, Values = 2 };
void PageItemBindWidgets(PageItem& node, BindPass pass);
// The per-node steps.
void PageItemBindNode(PageItem& node);
void PageItemApplyValue(PageItem& node);
void PageItemApplyLabel(PageItem& node);
void PageItemApplyFocusability(PageItem& node);
void PageItemApplyState(PageItem& node);
// Performs and clears the pending updates of a subtree.
void PageItemApplyUpdates(PageItem& root);
// Detaches a subtree's controls from the view tree and forgets them.
void PageItemDropWidgets(PageItem& node);
void PageItemClearWidgetLinks(PageItem& node);

// Shows the page (building its controls the first time) and focuses the focus node's control.
// A page shown over a dialog replaces that dialog on the screen: only the main page stays beneath
// the pages shown over it.
void PageItemShow(PageItem* root, const ItemDescriptor* focus);

// The page shown last; null before the first show or after it was released.
PageItem* GuiShownPage();
// Forgets a page that is about to be released (so nothing keeps pointing at it).
void PageWalksForget(const PageItem& root);
// How many pages were forgotten so far: a walk that called a driver, which may change its forms,
// tells by it whether a page went meanwhile.
uint32_t PageWalksForgottenCount();

// The page event callback every bound control reports to (the front end sets it).
void SetPageEventSink(PageEventSink sink);

// How the factory makes the control of one node kind under a parent view.
using ControlCreator = CControlBase* (*)(toolkit::CView* parent);
struct ControlFactoryRow {
  NodeKind kind;
  ControlCreator create;
};

// Told of every page shown, after its controls are up and before it becomes the shown page (the
// pointer overlay keeps its dialog mode in step); `previous` is the page shown before, or null.
using PageShowObserver = void (*)(PageItem& root, PageItem* previous);
void SetPageShowObserver(PageShowObserver observer);

// Shows nothing again (front-end teardown): forgets the shown page and gives the page timer up.
void PageWalksReset();

// The view under which pages without parent are placed (the toolkit's page root view).
toolkit::CView* PageRootView();
void SetPageRootView(toolkit::CView* view);

}  // namespace vorn::pages
