// Labels, text tags and picture views: text in the nine scripts of setup, the embedded font when no
// font is loaded, automatic sizes, repaints only when something changed, and the tag's box.
#include "toolkit/widgets/label.h"
#include "pages/front/gui_fonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "graphics/typeface.h"
#include "tests/graphics/raster_fixtures.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/text/font_table.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/text_tag.h"

namespace vorn::toolkit {
namespace {

constexpr const efi::Guid& kTestFont = vorn::pages::kGuiFontA;
constexpr uint32_t kInk = 0xFF000000;

class LabelTest : public test::ScreenTest {
 protected:
  // A label under the root on a white box, its text in black.
  CLabel* MakeLabel(int32_t x, int32_t y, int32_t w, int32_t h) {
    CView* box = Box(root_.get(), x, y, w, h, 0xFFFFFFFF);
    auto* label = new CLabel(box);
    label->Release();
    label->View()->SetWidth(w);
    label->View()->SetHeight(h);
    label->View()->SetForegroundColor(kInk);
    return label;
  }
  // Pixels of the screen area that are not the white box.
  int InkIn(int32_t x, int32_t y, int32_t w, int32_t h) {
    int ink = 0;
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) ink += ScreenAt(i, j) != 0xFFFFFF;
    return ink;
  }
};

TEST_F(LabelTest, TextInTheNineScriptsOfSetup) {
  const std::vector<uint8_t> font = gfx::testing::ReadFile(gfx::testing::kCjkFont);
  ASSERT_TRUE(CFontTable::Instance().Add(kTestFont, font));
  const std::u16string texts[] = {u"Setup",         u"Configuration", u"設定公用程式", u"设置实用程序", u"セットアップ",
                                  u"Einstellungen", u"Configuración", u"Настройка",    u"설정"};
  const gfx::Typeface* typeface = CFontTable::Instance().Find(&kTestFont);
  ASSERT_NE(typeface, nullptr);
  for (const std::u16string& text : texts) {
    for (char16_t unit : text)
      EXPECT_NE(FT_Get_Char_Index(typeface->face(), unit), 0u) << "no glyph for U+" << std::hex << int(unit);
    CLabel* label = MakeLabel(0, 0, kWidth, 40);
    label->fontKey = &kTestFont;
    label->View()->SetAutoWidth(true);
    label->SetText(text);
    EXPECT_GT(label->View()->Width(), 10) << "measured";
    Pump();
    EXPECT_GT(InkIn(0, 0, kWidth, 40), 20) << "drawn";
    root_->RemoveChild(label->View()->Parent());
  }
}

TEST_F(LabelTest, WithoutLoadedFontsTheEmbeddedFontDraws) {
  ASSERT_EQ(CFontTable::Instance().Count(), 0u);
  ASSERT_NE(CFontTable::Instance().Find(nullptr), nullptr);
  EXPECT_EQ(CFontTable::Instance().Find(&kTestFont), CFontTable::Instance().Embedded());
  CLabel* label = MakeLabel(10, 10, 140, 40);
  label->SetText(u"Boot Options");
  Pump();
  EXPECT_GT(InkIn(10, 10, 140, 40), 50);
}

TEST_F(LabelTest, AutomaticHeightCountsLinesOfTheLineHeight) {
  CLabel* label = MakeLabel(0, 0, kWidth, 100);
  CView* view = label->View();
  view->SetAutoHeight(true);
  label->SetText(u"One line");
  EXPECT_EQ(view->Height(), 26) << "18 x 1.0 + 4, and 4 more";
  view->SetDrawShadow(true);
  label->SetText(u"One line!");
  EXPECT_EQ(view->Height(), 34);
  view->SetDrawShadow(false);
  view->SetWidth(0);
  label->SetText(u"One line");
  EXPECT_EQ(view->Height(), 4) << "no width, no line";

  CLabel* wide = MakeLabel(0, 0, kWidth, 100);
  wide->View()->SetAutoWidth(true);
  wide->marginX = 5;
  wide->SetText(u"Text");
  EXPECT_GT(wide->View()->Width(), 10);
  wide->SetText(u"");
  EXPECT_EQ(wide->View()->Width(), 10) << "an empty text keeps only the margins";
}

TEST_F(LabelTest, ATextTooWideForItsOneLineBoxShrinksToShowWhole) {
  struct Case {
    int32_t width, height;
    bool multiLine;
    bool autoSize;  // sized to its text inside a box: a button's face
    std::u16string_view text;
    bool shrinks;
    const char* why;
  };
  const Case cases[] = {
      {120, 29, true, false, u"\u0421\u0438\u0441\u0442\u0435\u043C\u0430 \u043C\u043E\u043D\u0438\u0442\u043E\u0440",
       true, "a tab of one line's height"},
      {160, 29, false, false, u"Surveillance mat\u00E9rielle", true, "a one-line label"},
      {100, 33, true, true, u"Alle umschalten", true, "a button's label that sizes itself"},
      {120, 29, true, false, u"Main", false, "a text that fits"},
      {120, 29, true, true, u"Main", false, "a button's text that fits"},
      {160, 80, true, false, u"Surveillance mat\u00E9rielle", false, "a box of several lines wraps instead"},
      {120, 29, true, false, u"Un\nDeux", false, "a text of its own lines"},
  };
  for (const Case& c : cases) {
    CLabel* label = MakeLabel(0, 0, c.width, c.height);
    label->multiLine = c.multiLine;
    label->View()->SetAutoSize(c.autoSize);
    label->View()->SetAutoHeight(c.autoSize);  // as a button's label is set up
    label->SetText(c.text);
    Pump();
    const CTextLayout& layout = label->Layout();
    const float size = layout.Paint().textSize;
    EXPECT_EQ(size < float(CLabel::kDefaultFontSize), c.shrinks) << c.why;
    EXPECT_GE(size, float(CLabel::kDefaultFontSize) * CLabel::kSmallestFit) << c.why;
    if (c.shrinks) {
      EXPECT_LE(layout.MeasureWidth(0, layout.Text().size()), c.width) << c.why << ": shown whole";
      EXPECT_EQ(layout.LastLine(), 0) << c.why << ": on one line";
      EXPECT_LE(label->View()->Width(), c.width) << c.why << ": inside its box";
    }
    root_->RemoveChild(label->View()->Parent());
  }
}

TEST_F(LabelTest, SetTextRepaintsOnlyWhatChanged) {
  CLabel* label = MakeLabel(0, 0, 100, 30);
  CView* view = label->View();
  Pump();
  label->SetText(u"");
  EXPECT_FALSE(view->IsRenderDirty()) << "empty on a label that never had text";
  label->SetText(u"Main");
  EXPECT_TRUE(view->IsRenderDirty());
  Pump();
  label->SetText(u"Main");
  EXPECT_FALSE(view->IsRenderDirty()) << "the same text again";
  label->fontSize = 24;
  label->SetText(u"Main");
  EXPECT_TRUE(view->IsRenderDirty()) << "the same text with a new look";
  Pump();
  label->SetText(u"");
  EXPECT_TRUE(view->IsRenderDirty()) << "the text went";
  Pump();
  EXPECT_EQ(InkIn(0, 0, 100, 30), 0);
}

TEST_F(LabelTest, ATextTagIsItsLabelWithThreePixelsAround) {
  auto* tag = new CTextTag(root_.get());
  tag->Release();
  CView* box = tag->View();
  EXPECT_FALSE(box->Visible());
  box->SetWidth(250);  // the label follows, 3 pixels inside
  tag->SetText(u"Boots the first option");
  CView* labelView = tag->Label()->View();
  EXPECT_EQ(box->Width(), labelView->Width() + 6);
  EXPECT_EQ(box->Height(), labelView->Height() + 6);
  EXPECT_EQ(labelView->Height(), 12 + 4 + 4) << "one line of size 12 at scale 1";
  box->SetX(40);
  box->SetY(20);
  box->SetWidth(90);
  EXPECT_EQ(labelView->X(), 3);
  EXPECT_EQ(labelView->Y(), 3);
  EXPECT_EQ(labelView->Width(), 84);
}

TEST_F(LabelTest, APictureViewShowsTheCursorPictureOrNothing) {
  auto* cursor = new CImageView(root_.get());
  cursor->Release();
  CView* view = cursor->View();
  EXPECT_EQ(view->Width(), 32);
  EXPECT_EQ(view->Height(), 32);
  EXPECT_TRUE(view->StretchImage());
  ASSERT_NE(view->Picture(), nullptr) << "the placeholder, since no provider serves pictures";
  EXPECT_EQ(view->ImageWidth(), 0);
  Pump();
}

}  // namespace
}  // namespace vorn::toolkit
