// CFlowContainer (node kind 2006): children in wrapped rows (CFlowLayout) that the user can
// rearrange by dragging; after a drop the keyboard focus runs through them left to right. No page
// of the setup asks for it; the factory makes it for boards that do.
#pragma once

#include <cstdint>
#include <vector>

#include "pages/widgets/control_base.h"
#include "pages/widgets/layout/flow_layout.h"

namespace vorn::pages {

inline constexpr Attr kFlowMarginX{342};
inline constexpr Attr kFlowMarginY{343};
inline constexpr Attr kFlowGapX{344};
inline constexpr Attr kFlowGapY{345};

class CFlowContainer final : public CControlBase {
 public:
  explicit CFlowContainer(toolkit::CView* parent);

  void OnRelease(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  toolkit::CView* GetContentView() override { return rows_; }

  // The visible children from left to right (the first of equal ones first): the focus order a
  // drop leaves.
  std::vector<toolkit::CView*> LeftToRight() const;
  CFlowLayout& Layout() const { return *layout_; }

 private:
  ~CFlowContainer() override = default;

  toolkit::CView* rows_;  // in the inner view, parent of the children
  CFlowLayout* layout_;   // rows_ keeps it
};

}  // namespace vorn::pages
