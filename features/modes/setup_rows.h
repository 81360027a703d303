// The rows of the board screens' page lists: one row per question or statement of an engine page,
// with its prompt, its value and the pieces around them (submenu arrow, separator line), keyed by
// the node ids of the engine rows' look. The Advanced mode's page lists and the favourites use
// the same builder; each says which focus handler its rows report to.
#pragma once

#include "core/setup_data/records.h"
#include "pages/tree/page_item.h"

namespace vorn::features {

// Node ids of the page lists' rows and pieces (the keys of the engine rows' look).
namespace row_node {
inline constexpr pages::NodeId kPlainRow{65536};
inline constexpr pages::NodeId kTextRow{65568};  // a subtitle or text
inline constexpr pages::NodeId kDateTimeRow{65569};
inline constexpr pages::NodeId kSubmenuRow{65570};
inline constexpr pages::NodeId kBackRow{65553};
inline constexpr pages::NodeId kPrompt{65537};
inline constexpr pages::NodeId kLinkPrompt{65538};  // submenu, password and action rows
inline constexpr pages::NodeId kSubtitlePrompt{65541};
inline constexpr pages::NodeId kTextPrompt{65542};
inline constexpr pages::NodeId kCheckBoxPrompt{65545};
inline constexpr pages::NodeId kOneOfPrompt{65547};
inline constexpr pages::NodeId kMemoPrompt{65549};
inline constexpr pages::NodeId kNarrowPrompt{65555};       // kPrompt narrowed for read-back kinds 0-3, other
inline constexpr pages::NodeId kNarrowOneOfPrompt{65560};  // kOneOfPrompt likewise
inline constexpr pages::NodeId kSmallSubtitlePrompt{65565};
inline constexpr pages::NodeId kSmallTextPrompt{65566};
inline constexpr pages::NodeId kSmallTextValue{65567};
inline constexpr pages::NodeId kSeparator{30789};
inline constexpr pages::NodeId kSubmenuArrow{30790};
inline constexpr pages::NodeId kBackPicture{30791};
inline constexpr pages::NodeId kBackText{30746};
inline constexpr pages::NodeId kPageList{30748};
inline constexpr pages::NodeId kPageBackground{30749};
inline constexpr pages::NodeId kScrollList{30750};
}  // namespace row_node

// A TEXT statement with exactly this prompt is drawn as a separator line.
inline constexpr std::u16string_view kSeparatorPrompt = u":--:";

struct RowContext {
  uint16_t formId = 0;
  pages::ElementHandler focusEvent = nullptr;  // the rows' focus gained and lost
};

// Appends the control's row to the scroll list; false when the control gets none here.
bool SetupRowAppend(pages::PageItem& scrollList, engine::ControlRecord& control, const RowContext& context);

// Narrows a prompt for a read-back row of kind n (0-3; 4 and more and 255 are "other").
void SetupRowNarrowPrompt(pages::PageItem& prompt, uint8_t kind);

}  // namespace vorn::features
