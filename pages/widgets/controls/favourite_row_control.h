// CFavouriteRowControl: an entry of the favourites page (node kind 1022): a text with an
// optional icon before or after it, a small marker at the right end that lights while the
// pointer is over it, and a band at the right end whose click (or Delete) asks to remove the
// entry, while Enter, a middle click or F4 open it.
#pragma once

#include <cstdint>
#include <string>

#include "pages/widgets/control_base.h"
#include "pages/widgets/controls/activate_command.h"
#include "pages/widgets/controls/submenu_control.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kFavouriteLabelVAlign{328};
inline constexpr Attr kFavouriteMarker{604};
inline constexpr Attr kFavouriteMarkerLit{605};

// What an activation of a favourite row asks for (the event's detail).
inline constexpr uint32_t kFavouriteRemove = 0;
inline constexpr uint32_t kFavouriteOpen = 3;

class CFavouriteRowControl final : public CControlBase {
 public:
  // The band at the right end of the content that removes the entry, and the marker in it.
  static constexpr int32_t kBandWidth = 23;
  static constexpr int32_t kMarkerSize = 10;
  static constexpr int32_t kMarkerEdge = 5;

  explicit CFavouriteRowControl(toolkit::CView* parent);

  void OnClick(const toolkit::PointerEvent& event) override;
  void OnMiddleButton(const toolkit::PointerEvent& event) override;
  void OnHover(const toolkit::PointerEvent& event) override;
  void OnLeave(const toolkit::PointerEvent& event) override;
  bool OnKey(uint32_t action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  bool SyncSelected() override;
  void Activate() override;
  void ApplyAttributes(const AttributeList& list) override;
  void SetText(NodeValue value) override;
  void ApplyStateColours() override;
  toolkit::CView* GetContentView() override { return text_; }

  toolkit::CLabel& Label() const { return *label_; }
  toolkit::CView& TextView() const { return *text_; }
  toolkit::CView& IconView() const { return *icon_; }
  toolkit::CView& MarkerView() const { return *marker_; }
  const std::u16string& DisplayText() const { return display_; }
  bool OverMarker() const { return overMarker_; }
  // The picture the marker shows now (id 0: none).
  uint16_t MarkerPicture() const { return markerShown_; }

  void ReportActivation(uint32_t detail);

 private:
  ~CFavouriteRowControl() override = default;
  bool InBand(int32_t x, int32_t y) const;
  bool OverMarkerAt(int32_t x, int32_t y) const;
  bool HasMarkerPictures() const { return markerPicture_ != 0 && markerLitPicture_ != 0; }
  bool HasIconPictures() const;
  void ShowIcon(size_t icon);
  void ShowMarker(uint16_t picture);
  void ShowLookImage(Look look);
  void PlaceText();

  std::u16string display_;
  toolkit::CView* text_;
  toolkit::CView* icon_;
  toolkit::CView* marker_;
  toolkit::CLabel* label_;  // in the text view, which keeps it
  IconMode arrangement_ = IconMode::TextOnly;
  int32_t rowWidth_ = 200;
  bool selectionFlag_ = false;
  uint32_t focusedLabelBackground_ = 0;
  uint16_t markerPicture_ = 0;
  uint16_t markerLitPicture_ = 0;
  uint16_t markerShown_ = 0;
  bool overMarker_ = false;
  uint32_t rowBackground_ = 0;
  uint32_t labelBackground_ = 0;
  uint8_t textAlpha_;
  toolkit::RefPtr<CActivateCommand> command_;
};

}  // namespace vorn::pages
