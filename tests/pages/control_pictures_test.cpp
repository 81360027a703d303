// The pictures of the controls that show them in views of their own: each is drawn on the screen
// in the look that asks for it, in place, and not in the looks that don't.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "pages/widgets/containers/setup_row_container.h"
#include "pages/widgets/controls/chart_control.h"
#include "pages/widgets/controls/check_box_control.h"
#include "pages/widgets/controls/clock_control.h"
#include "pages/widgets/controls/favourite_row_control.h"
#include "pages/widgets/controls/submenu_control.h"
#include "platform/uefi/protocols/picture_provider.h"
#include "tests/pages/control_fixture.h"

namespace vorn::pages {
namespace {

// Each picture id the provider serves is one solid colour, so a pixel tells which one is drawn.
constexpr uint16_t kNormalPicture = 301;
// The ids must differ from one another, since they are the case labels below and the keys of the
// provider's files.
constexpr uint16_t kFocusedPicture = 302;
constexpr uint16_t kHoverPicture = 303;
constexpr uint16_t kIconPicture = 304;
constexpr uint16_t kOnPicture = 305;
constexpr uint16_t kOffPicture = 306;
constexpr uint16_t kFocusedOnPicture = 307;
constexpr uint16_t kFocusedOffPicture = 308;

// Both the provider and the expectations take their colours from here, so they can't drift apart.
// An id without a case gets grey, which matches no picture a test expects. A new picture needs a
// colour of its own, or a pixel could no longer tell it from another.
constexpr uint32_t ColourOf(uint16_t id) {
  switch (id) {
    case kNormalPicture: return 0xFF0000;
    case kFocusedPicture: return 0x00FF00;
    case kHoverPicture: return 0x0000FF;
    case kIconPicture: return 0xFFFF00;
    case kOnPicture: return 0xFF00FF;
    case kOffPicture: return 0x00FFFF;
    case kFocusedOnPicture: return 0x808000;
    case kFocusedOffPicture: return 0x008080;
    default: return 0x404040;
  }
}

// Overwrites bytes that are already there, lowest first, so the vector must reach at least to at +
// bytes. The file size of 102 written in 4 bytes becomes 66 00 00 00.
void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// A 4 x 4 bottom-up 24-bit BMP of one colour.
std::vector<uint8_t> SolidBmp(uint32_t rgb) {
  // The two BMP headers take 14 + 40 = 54 bytes. A row is 4 * 3 = 12 bytes, already a multiple of
  // four, so the row padding BMP requires is not needed; another side length could need it.
  constexpr size_t kHeaders = 54, kSide = 4, kRowBytes = kSide * 3;
  std::vector<uint8_t> out(kHeaders + kRowBytes * kSide, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLe(out, 2, uint32_t(out.size()), 4);
  // The pixels start right behind the headers.
  PutLe(out, 10, kHeaders, 4);
  PutLe(out, 14, 40, 4);
  PutLe(out, 18, kSide, 4);
  // A positive height is what marks the rows as bottom-up.
  PutLe(out, 22, kSide, 4);
  PutLe(out, 26, 1, 2);
  PutLe(out, 28, 24, 2);
  // BMP stores blue first, then green, then red: 0xFF0000 is written as 00 00 FF.
  for (size_t i = kHeaders; i < out.size(); i += 3) {
    out[i] = uint8_t(rgb);
    out[i + 1] = uint8_t(rgb >> 8);
    out[i + 2] = uint8_t(rgb >> 16);
  }
  return out;
}

struct SolidProvider {
  // Static because the protocol's functions are plain function pointers and get no provider object
  // to read from.
  static inline std::map<uint16_t, std::vector<uint8_t>> files;
  // Builds a file on its first request and then serves the same bytes again. The caller gets a
  // pointer into the map's vector; it stays valid while other ids are added, because a map doesn't
  // move its elements, and ends when the next provider clears the map.
  static efi::Status EFIAPI Get(const efi::Guid*, uint16_t id, const void** data, uint64_t* size) {
    auto& file = files[id];
    // Looking up a new id has just added an empty vector, so empty means not built yet.
    if (file.empty()) file = SolidBmp(ColourOf(id));
    *data = file.data();
    *size = file.size();
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI GetIndexed(const efi::Guid* file, uint16_t id, uint32_t, int64_t, const void** data,
                                       uint64_t* size) {
    // The index and the argument after it make no difference: each variant of a picture has the
    // same colour.
    return Get(file, id, data, size);
  }
  efi::PictureProviderProtocol protocol{};
  SolidProvider() {
    // The map outlives a single test, so each new provider starts it afresh.
    files.clear();
    protocol.get = Get;
    protocol.getIndexed = GetIndexed;
  }
};

class ControlPicturesTest : public control_test::ControlTest {
 protected:
  ControlPicturesTest() {
    // The base fixture has already set up the machine when this runs. The protocol struct belongs
    // to the fixture and is passed by address, so it must stay in place until the destructor below
    // uninstalls it.
    EXPECT_EQ(machine.Install(&handle, efi::kPictureProviderProtocolGuid, &provider.protocol), efi::status::kSuccess);
  }
  ~ControlPicturesTest() override { machine.Uninstall(handle, efi::kPictureProviderProtocolGuid, &provider.protocol); }

  // The screen's colour (0xRRGGBB) at a point inside the view, after a render pass.
  uint32_t ColourIn(toolkit::CView& view, int32_t dx = 2, int32_t dy = 2) {
    // Both passes are needed before the pixel is read: the first draws the views, the second
    // brings the result to the screen's frame buffer. The point is relative to the view's absolute
    // position and must lie inside it, otherwise the colour belongs to something else.
    toolkit::CWindowManager::Instance().Render();
    toolkit::CWindowManager::Instance().CompositeAndFlush();
    const efi::BltPixel pixel =
        machine.Screen().Pixel(uint32_t(view.AbsoluteX() + dx), uint32_t(view.AbsoluteY() + dy));
    return uint32_t(pixel.red) << 16 | uint32_t(pixel.green) << 8 | pixel.blue;
  }

  SolidProvider provider;
  efi::Handle handle = nullptr;
};

TEST_F(ControlPicturesTest, ASubmenuDrawsEachLooksPictureOnceAndItsIcon) {
  auto* button = Make<CSubmenuControl>(100, 100, 200, 30);
  button->ApplyAttributes(Attributes({{1, Attr::NormalPicture, kNormalPicture},
                                      {1, Attr::FocusedPicture, kFocusedPicture},
                                      {1, Attr::HoverPicture, kHoverPicture},
                                      {1, kIconMode, 1},
                                      {1, kIconSize, 20},
                                      {1, Attr::Icon0, kIconPicture}}));
  button->SetValueType(ValueType::Text);
  button->SetText(std::u16string(u"Link"));
  button->ApplyStateColours();
  toolkit::CView& content = *button->GetContentView();
  EXPECT_EQ(ColourIn(content), ColourOf(kNormalPicture));
  EXPECT_EQ(ColourIn(button->IconView()), ColourOf(kIconPicture));
  // No ApplyStateColours call follows, so gaining the focus must itself change the picture.
  Focus(*button);
  EXPECT_EQ(ColourIn(content), ColourOf(kFocusedPicture));
  // The control's own view keeps the pictures the attributes named, but only the content view
  // draws one: left of the content view is the icon's gap, which stays clear.
  EXPECT_FALSE(button->View()->StretchImage());
  // The point 1, 1 is taken in the control's own view, in the gap left of the content view. A
  // focused picture found there would mean it is drawn twice.
  EXPECT_NE(ColourIn(*button->View(), 1, 1), ColourOf(kFocusedPicture));

  auto* plain = Make<CSubmenuControl>(100, 200, 200, 30);
  plain->ApplyAttributes(Attributes({{1, Attr::FocusedPicture, kFocusedPicture}}));
  Focus(*plain);
  EXPECT_EQ(ColourIn(*plain->GetContentView()), ColourOf(kFocusedPicture));
  // Moving the focus to the other button takes it from this one. As it has no picture for its
  // normal look, the focused one must be removed rather than left standing.
  Focus(*button);
  EXPECT_NE(ColourIn(*plain->GetContentView()), ColourOf(kFocusedPicture)) << "the normal look has no picture";
}

TEST_F(ControlPicturesTest, ASwitchDrawsThePictureOfItsValueAndLook) {
  auto* box = Make<CCheckBoxControl>(100, 100, 100, 30);
  box->ApplyAttributes(Attributes({{1, kSwitchTextMode, 0},
                                   {1, kSwitchPictureIdFirst, kOnPicture},
                                   {1, kSwitchPictureIdFirst + 1, kOffPicture},
                                   {1, Attr{557}, kFocusedOnPicture},
                                   {1, Attr{558}, kFocusedOffPicture}}));
  // A switch takes its value as a number: 1 shows the picture for on, 0 the one for off.
  box->SetText(uint64_t{1});
  box->ApplyStateColours();
  struct Case {
    bool on;
    bool focused;
    uint16_t shown;
  };
  // The focus is never taken away again inside the loop, so the cases without it have to come
  // first. Both values appear in both looks, which gives each of the four pictures one turn.
  for (const Case& c : {Case{true, false, kOnPicture}, Case{false, false, kOffPicture},
                        Case{false, true, kFocusedOffPicture}, Case{true, true, kFocusedOnPicture}}) {
    if (c.focused) Focus(*box);
    box->SetText(uint64_t{c.on});
    box->ApplyStateColours();
    EXPECT_EQ(ColourIn(box->SwitchView(), 50, 15), ColourOf(c.shown)) << c.on << c.focused;
  }
}

// The page only sets a new value: the switch shows it at once, and a focused look without a
// picture for that value shows the value's normal picture rather than the other value's.
TEST_F(ControlPicturesTest, ASwitchShowsANewValueAtOnceInEveryLook) {
  auto* box = Make<CCheckBoxControl>(100, 100, 100, 30);
  box->ApplyAttributes(Attributes({{1, kSwitchTextMode, 0},
                                   {1, kSwitchPictureIdFirst, kOnPicture},
                                   {1, kSwitchPictureIdFirst + 1, kOffPicture},
                                   {1, Attr{557}, kFocusedOnPicture}}));
  // The switch starts on, so the first case below, off, is a real change.
  box->SetText(uint64_t{1});
  box->ApplyStateColours();
  struct Case {
    bool on;
    bool focused;
    uint16_t shown;
  };
  // The last case is the fallback: focused and off has no picture among the attributes, so
  // kOffPicture is expected, although kFocusedOnPicture was on the screen just before. As above,
  // the unfocused cases must come first.
  for (const Case& c : {Case{false, false, kOffPicture}, Case{true, false, kOnPicture},
                        Case{true, true, kFocusedOnPicture}, Case{false, true, kOffPicture}}) {
    if (c.focused) Focus(*box);
    // ApplyStateColours is deliberately absent here: setting the value alone must change the
    // picture.
    box->SetText(uint64_t{c.on});
    EXPECT_EQ(ColourIn(box->SwitchView(), 50, 15), ColourOf(c.shown)) << c.on << c.focused;
  }
}

TEST_F(ControlPicturesTest, ARowDrawsItsFocusedPictureOnlyWhileItHoldsTheFocus) {
  auto* row = Make<CSetupRowContainer>(100, 100, 300, 40);
  row->ApplyAttributes(Attributes({{1, Attr::FocusedPicture, kFocusedPicture}}));
  EXPECT_NE(ColourIn(*row->View()), ColourOf(kFocusedPicture)) << "the attributes only name the picture";
  // The messages are handed straight to the row, as if a control inside it had sent them, so no
  // focus manager takes part.
  row->OnMessage(static_cast<uint32_t>(WidgetMessage::FocusIn));
  EXPECT_EQ(ColourIn(*row->View()), ColourOf(kFocusedPicture));
  row->OnMessage(static_cast<uint32_t>(WidgetMessage::PointerOut));
  EXPECT_EQ(ColourIn(*row->View()), ColourOf(kFocusedPicture)) << "focused, the pointer leaving changes nothing";
  row->OnMessage(static_cast<uint32_t>(WidgetMessage::FocusOut));
  EXPECT_NE(ColourIn(*row->View()), ColourOf(kFocusedPicture));
  // The pointer alone brings up the same picture, even though the row has lost the focus.
  row->OnMessage(static_cast<uint32_t>(WidgetMessage::PointerIn));
  EXPECT_EQ(ColourIn(*row->View()), ColourOf(kFocusedPicture));
}

TEST_F(ControlPicturesTest, TheClocksButtonAndAFavouriteRowsIconAndTextViewDrawTheirPictures) {
  auto* clock = Make<CClockControl>(100, 100, 200, 60);
  // Applying the attributes is enough for the clock's button to show its icon; no state colours
  // are applied first.
  clock->ApplyAttributes(Attributes({{1, Attr::Icon0, kIconPicture}}));
  EXPECT_EQ(ColourIn(*clock->Button().View(), 9, 9), ColourOf(kIconPicture));

  auto* row = Make<CFavouriteRowControl>(100, 300, 300, 30);
  // The row has a picture for the normal look only, but a background colour for both looks, so the
  // focus makes it change from picture to colour.
  row->ApplyAttributes(Attributes({{1, Attr::NormalPicture, kNormalPicture},
                                   {1, Attr::BackgroundColour, 0xFF102030},
                                   {1, Attr::FocusedBackgroundColour, 0xFF203040},
                                   {1, kIconMode, 1},
                                   {1, kIconSize, 20},
                                   {1, Attr::Icon0, kIconPicture}}));
  row->SetValueType(ValueType::Text);
  row->SetText(std::u16string(u"Pinned"));
  row->ApplyStateColours();
  EXPECT_EQ(ColourIn(row->TextView()), ColourOf(kNormalPicture));
  EXPECT_EQ(ColourIn(row->IconView()), ColourOf(kIconPicture));
  Focus(*row);
  EXPECT_NE(ColourIn(row->TextView()), ColourOf(kNormalPicture)) << "the focused look shows its colour instead";
}

TEST_F(ControlPicturesTest, AChartDrawsThePictureItsAttributesName) {
  auto* chart = Make<CChartControl>(100, 100, 100, 50);
  // Unlike the row container, which only notes its focused picture until a message arrives, the
  // chart must show its normal picture from the attributes alone. The pixel is read at 50, 25, the
  // middle of its 100 x 50 area.
  chart->ApplyAttributes(Attributes({{1, Attr::NormalPicture, kNormalPicture}}));
  EXPECT_EQ(ColourIn(*chart->View(), 50, 25), ColourOf(kNormalPicture));
}

}  // namespace
}  // namespace vorn::pages
