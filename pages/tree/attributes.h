// The look of a node, written down as attributes: a static table lists, per node id, the
// attributes of one screen in design space (1024 x 768); building a node's attribute list keeps
// only the ids whose width is known and scales the geometric ones to the real screen. Controls
// then apply their list in order, so a later record for the same id wins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pages/tree/page_codes.h"
#include "platform/uefi/base.h"

namespace vorn::pages {

// Attribute ids. The ones every control applies are named here; a control names the ids only it
// reads in its own header as `inline constexpr Attr kName{id};`.
enum class Attr : uint32_t {
  End = 0,
  X = 301,
  Y = 302,
  Width = 303,
  Height = 304,
  TextColour = 305,
  BackgroundColour = 306,
  LabelText = 308,  // set at run time: a UTF-16 text
  Font = 309,       // file GUID of one of the GUI fonts
  FontSize = 310,   // pixels, y-scaled
  LabelAlign = 312,
  NormalImageFile = 313,  // file GUID of a whole-file picture
  FocusedTextColour = 314,
  DisabledTextColour = 315,
  HoverTextColour = 316,
  HoverFocusedTextColour = 317,
  MarginX = 322,
  MarginY = 323,
  FocusedImageFile = 324,
  HoverImageFile = 326,
  FourthImageFile = 327,
  Alpha = 329,
  AutoHeight = 330,
  AutoWidth = 331,
  AutoSize = 332,
  Focusable = 335,
  FocusedBackgroundColour = 336,
  HoverBackgroundColour = 337,
  HoverFocusedBackgroundColour = 338,
  DisabledBackgroundColour = 339,
  Extra0 = 340,  // 340-347: eight values kept for derived controls
  Extra7 = 347,
  NavigationMode = 353,
  TimerPeriod = 354,  // a page container's tick period, in 100 ms ticks
  Selectable = 366,
  NormalPictureFile = 367,
  FocusedPictureFile = 368,
  HoverPictureFile = 370,
  FourthPictureFile = 371,
  NormalPicture = 372,  // 16-bit picture ids of those pictures
  FocusedPicture = 373,
  HoverPicture = 375,
  FourthPicture = 376,
  IconFile0 = 377,  // 377-381: file GUIDs of the five icon pictures
  IconFile4 = 381,
  Icon0 = 382,  // 382-386: their 16-bit ids
  Icon4 = 386,
  ActivateOnFocus = 388,
  DrawBackground = 393,
  DrawBorder = 394,
  DrawShadow = 395,
  LabelBackgroundColour = 396,
  ForwardKeysToNext = 409,
  OutlineNormal = 1000,        // 1000-1004: outline colours of the normal, focused, disabled, hover and
  OutlineHoverFocused = 1004,  // hover-focused looks
  FillNormal = 1005,           // 1005-1009: fill colours of the same looks
  FillHoverFocused = 1009,
  ExtraColour = 1024,
};

constexpr Attr operator+(Attr base, uint32_t offset) { return Attr{static_cast<uint32_t>(base) + offset}; }

// A value as the tables write it: up to 16 bytes, little-endian from the first byte.
struct AttrValue {
  uint8_t bytes[16] = {};

  constexpr AttrValue() = default;
  constexpr AttrValue(int64_t number) {  // NOLINT: tables write plain numbers
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(number) >> (8 * i));
  }
  constexpr AttrValue(const efi::Guid& guid) {  // NOLINT: and GUIDs
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(guid.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<uint8_t>(guid.data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<uint8_t>(guid.data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.data4[i];
  }
};

// One line of a screen's attribute table. Consecutive lines of the same node form its group; the
// first group of a node id is the one that counts.
struct AttributeEntry {
  NodeId node;
  Attr id;
  AttrValue value;
};
using AttributeTable = std::span<const AttributeEntry>;

// How an attribute is stored: its width in bytes and the axis it is scaled on.
enum class ScaleAxis : uint8_t { None, X, Y };
struct AttributeSpec {
  uint16_t width;
  ScaleAxis axis = ScaleAxis::None;
  bool isSigned = false;
};
// Null for an id that no control stores (such records are dropped).
std::optional<AttributeSpec> AttributeSpecOf(Attr id);

// The factors from design space to the screen: width / 1024 and height / 768.
struct DesignScale {
  float x = 1.0f;
  float y = 1.0f;
  static DesignScale ForScreen(uint32_t width, uint32_t height);
  int32_t X(int32_t designX) const;  // truncated toward zero
  int32_t Y(int32_t designY) const;
};
// The scale of the screen the front end runs on (set when the graphics mode is chosen).
DesignScale& CurrentDesignScale();

// One record of a node's built list: the id and its (scaled) value bytes.
struct AttributeRecord {
  Attr id;
  std::vector<uint8_t> value;

  int32_t I32() const;
  uint32_t U32() const;
  uint16_t U16() const;
  uint8_t U8() const;
  bool Flag() const { return U8() != 0; }
  efi::Guid Guid() const;
  std::u16string_view Text() const;  // LabelText
};
using AttributeList = std::vector<AttributeRecord>;

// The group of `node` in `table` (empty when the node has none).
AttributeTable AttributeGroupOf(AttributeTable table, NodeId node);
// A node's list from its group: unknown ids dropped, geometry scaled, table order kept.
AttributeList AttributeListBuild(AttributeTable group, const DesignScale& scale);
void AttributeRecordAppend(AttributeList& list, Attr id, std::span<const uint8_t> value);
void AttributeRecordAppendText(AttributeList& list, Attr id, std::u16string_view text);

}  // namespace vorn::pages
