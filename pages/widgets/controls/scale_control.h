// CScaleControl (node kind 1009): a round dial for a value from 0 to 900. It draws an arc of tick
// marks with numbers between a start and an end angle, turns two needle pictures to the value's
// angle and shows the value as text near the centre. No page of the setup asks for it; the
// factory can make it for boards that do.
#pragma once

#include <cstdint>
#include <optional>

#include "pages/widgets/control_base.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "toolkit/widgets/label.h"

namespace vorn::pages {

inline constexpr Attr kScaleFaceImage{514};  // whole-file pictures
inline constexpr Attr kScaleFirstNeedleImage{515};
inline constexpr Attr kScaleSecondNeedleImage{516};
inline constexpr Attr kScaleStartAngle{517};  // degrees, clockwise from the dial's bottom
inline constexpr Attr kScaleEndAngle{518};
inline constexpr Attr kScaleFacePictureFile{559};  // pictures by file and id
inline constexpr Attr kScaleFirstNeedlePictureFile{560};
inline constexpr Attr kScaleSecondNeedlePictureFile{561};
inline constexpr Attr kScaleFacePicture{562};
inline constexpr Attr kScaleFirstNeedlePicture{563};
inline constexpr Attr kScaleSecondNeedlePicture{564};

// One tick mark of a dial's arc: its angle from the start, whether it is a major tick, and the
// number written under a major tick (none at the last tick of a full circle, which meets the first).
struct DialTick {
  float offset = 0;
  bool major = false;
  std::optional<int32_t> number;
};

// The arc's ticks, in order, for the angles in degrees.
template <class Visit>
void ForEachDialTick(float start, float end, Visit visit);

class CScaleControl final : public CControlBase {
 public:
  static constexpr uint16_t kFullScale = 900;
  static constexpr float kMajorInterval = 30.0f;
  static constexpr float kTickStep = 6.0f;
  // The needles turn about this point of their views, whatever the dial's size.
  static constexpr int32_t kNeedlePivot = 100;

  explicit CScaleControl(toolkit::CView* parent);

  void Paint(toolkit::COffscreenSurface& surface) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyAttributes(const AttributeList& list) override;
  // The value is the node's 16-bit number (0 when it has none).
  void SetText(NodeValue text) override;
  void SetValue(ValueRecord record) override;
  toolkit::CView* GetContentView() override { return View(); }

  // The needles' rotation for a value.
  int32_t NeedleAngle(uint16_t value) const;
  float StartAngle() const { return start_; }
  float EndAngle() const { return end_; }
  toolkit::CView& FirstNeedle() const { return *firstNeedle_; }
  toolkit::CView& SecondNeedle() const { return *secondNeedle_; }
  const toolkit::CLabel& ValueLabel() const { return *label_; }

 private:
  // A picture the dial shows: a whole file, else a picture of a file by id.
  struct DialPicture {
    std::optional<efi::Guid> wholeFile;
    PictureRef picture{.file = efi::kGuiPictureFileGuid};
  };

  ~CScaleControl() override = default;
  void ApplyDialAttribute(const AttributeRecord& record);
  static void Show(toolkit::CView& view, const DialPicture& picture);

  toolkit::CView* firstNeedle_;
  toolkit::CView* secondNeedle_;
  toolkit::CLabel* label_;  // its view keeps it
  DialPicture face_, firstNeedlePicture_, secondNeedlePicture_;
  float start_ = 0;
  float end_ = 0;
  DisplayMode mode_ = DisplayMode::SignedDecimal;
};

template <class Visit>
void ForEachDialTick(float start, float end, Visit visit) {
  constexpr float kFullCircle = 360.0f;
  // A dial has one turn: a wider arc would only draw over itself.
  const float span = end - start > kFullCircle ? kFullCircle : end - start;
  if (span < 0) return;
  const float numberStep = span > 0 ? float(CScaleControl::kFullScale) * CScaleControl::kMajorInterval / span : 0;
  float number = 0;
  // Whole steps are exact in a float, so counting them gives the same offsets as adding them up.
  const auto ticks = int32_t(span / CScaleControl::kTickStep);
  for (int32_t step = 0; step <= ticks; ++step) {
    const float offset = float(step) * CScaleControl::kTickStep;
    DialTick tick{.offset = offset};
    tick.major = float(int32_t(offset / CScaleControl::kMajorInterval)) * CScaleControl::kMajorInterval == offset;
    if (tick.major) {
      if (!(offset == span && span == kFullCircle)) tick.number = int32_t(number);
      number += numberStep;
    }
    visit(tick);
  }
}

}  // namespace vorn::pages
