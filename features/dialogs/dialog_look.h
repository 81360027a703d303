// The look every dialog of the front end shares, written as attribute groups: the dimmed backdrop
// over the page, the panel the dialog stands on, the buttons' colours and state colours, and the
// white texts. A dialog's attribute table is its nodes' groups joined, one group a node.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pages/front/gui_fonts.h"
#include "pages/tree/attributes.h"
#include "pages/widgets/controls/edit_box_control.h"
#include "pages/widgets/controls/list_box_control.h"
#include "pages/widgets/controls/text_control.h"
#include "platform/base/join.h"

namespace vorn::features {

using pages::Attr;
using pages::AttributeEntry;
using pages::NodeId;

inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kCyan = 0xFF1CECFE;
inline constexpr uint32_t kGrey = 0xFF727271;
inline constexpr uint32_t kTranslucentCyan = 0xCC1CECFE;
inline constexpr uint32_t kBlack = 0xFF000000;
inline constexpr uint32_t kPanelColour = 0xFF2B2C2D;
inline constexpr uint8_t kBackdropAlpha = 70;
// The design screen every template is drawn for.
inline constexpr int32_t kDesignWidth = 1024;
inline constexpr int32_t kDesignHeight = 768;

using pages::kDirectEntry;
using pages::kEditLabelX;
using pages::kLabelVerticalAlign;

using vorn::Join;

constexpr std::array<AttributeEntry, 4> Box(NodeId node, int32_t x, int32_t y, int32_t width, int32_t height) {
  return {{{node, Attr::X, x}, {node, Attr::Y, y}, {node, Attr::Width, width}, {node, Attr::Height, height}}};
}
// A box whose height follows its text.
constexpr std::array<AttributeEntry, 3> Place(NodeId node, int32_t x, int32_t y, int32_t width) {
  return {{{node, Attr::X, x}, {node, Attr::Y, y}, {node, Attr::Width, width}}};
}

// DialogBackdrop: the page behind the dialog shows through black at alpha 70.
constexpr std::array<AttributeEntry, 6> Backdrop(NodeId node) {
  return Join(
      Box(node, 0, 0, kDesignWidth, kDesignHeight),
      std::array<AttributeEntry, 2>{{{node, Attr::BackgroundColour, kBlack}, {node, Attr::Alpha, kBackdropAlpha}}});
}

// DialogPanel: the band the dialog stands on.
constexpr std::array<AttributeEntry, 5> Panel(NodeId node, int32_t y, int32_t height) {
  return Join(Box(node, 0, y, kDesignWidth, height),
              std::array<AttributeEntry, 1>{{{node, Attr::BackgroundColour, kPanelColour}}});
}

// A white text of the first font whose height follows its text.
constexpr std::array<AttributeEntry, 4> WhiteText(NodeId node, int32_t size) {
  return {{{node, Attr::AutoHeight, 1},
           {node, Attr::FontSize, size},
           {node, Attr::Font, pages::kGuiFontA},
           {node, Attr::TextColour, kWhite}}};
}

// DialogButtonStyle without its font: colours, state colours and frame.
constexpr std::array<AttributeEntry, 20> ButtonColours(NodeId node) {
  return {{{node, Attr::LabelAlign, 1},
           {node, kLabelVerticalAlign, 1},
           {node, Attr::TextColour, kWhite},
           {node, Attr::HoverTextColour, kCyan},
           {node, Attr::FocusedTextColour, kWhite},
           {node, Attr::HoverFocusedTextColour, kWhite},
           {node, Attr::DisabledTextColour, kGrey},
           {node, Attr::DrawBackground, 1},
           {node, Attr::DrawBorder, 1},
           {node, Attr::DrawShadow, 1},
           {node, Attr::OutlineNormal, kWhite},
           {node, Attr::OutlineNormal + 1, kTranslucentCyan},
           {node, Attr::OutlineNormal + 2, kGrey},
           {node, Attr::OutlineNormal + 3, kTranslucentCyan},
           {node, Attr::OutlineHoverFocused, kTranslucentCyan},
           {node, Attr::FillNormal, 1},
           {node, Attr::FillNormal + 1, kTranslucentCyan},
           {node, Attr::FillNormal + 2, 1},
           {node, Attr::FillNormal + 3, 1},
           {node, Attr::FillHoverFocused, kTranslucentCyan}}};
}

// DialogButtonStyle: the colours with size 14 of the first font.
constexpr std::array<AttributeEntry, 22> ButtonStyle(NodeId node) {
  return Join(ButtonColours(node),
              std::array<AttributeEntry, 2>{{{node, Attr::FontSize, 14}, {node, Attr::Font, pages::kGuiFontA}}});
}

// A dialog's list: white rows straight on the panel, a cyan highlight under the focused row and a
// fainter one under the pointer, no box, border or shadow of its own. `height` is the list's
// viewport height.
inline constexpr uint32_t kListRowHighlight = 0x991CECFE;
inline constexpr uint32_t kListRowHover = 0x661CECFE;
constexpr std::array<AttributeEntry, 20> DialogListStyle(NodeId node, int32_t height) {
  return {{{node, Attr::MarginX, 0},
           {node, Attr::Extra7, 0},
           {node, Attr::Extra0 + 1, height},
           {node, Attr::TextColour, kWhite},
           {node, Attr::BackgroundColour, 0},
           {node, Attr::HoverTextColour, kCyan},
           {node, Attr::FocusedTextColour, kCyan},
           {node, pages::kRowTextNormal, kWhite},
           {node, pages::kRowTextNormal + 1, 0},
           {node, pages::kRowTextNormal + 2, kWhite},
           {node, pages::kRowTextNormal + 3, kListRowHighlight},
           {node, pages::kRowTextNormal + 4, kWhite},
           {node, pages::kRowTextNormal + 5, kListRowHover},
           {node, Attr::FontSize, 14},
           {node, Attr::LabelAlign, 0},
           {node, Attr::Font, pages::kGuiFontA},
           {node, kEditLabelX, 0},
           {node, Attr::DrawBackground, 0},
           {node, Attr::DrawBorder, 0},
           {node, Attr::DrawShadow, 0}}};
}

// A button: its place and the shared style.
constexpr std::array<AttributeEntry, 26> Button(NodeId node, int32_t x, int32_t y, int32_t width, int32_t height) {
  return Join(Box(node, x, y, width, height), ButtonStyle(node));
}

}  // namespace vorn::features
