// The codes every screen of the graphical front end shares: which control draws a node, how its
// value is typed and handed over, where its descriptor's data comes from, what is pending for the
// next update pass, and the item states. The values are the ones the page templates and the
// engine bridge write down; the names are what the code reads.
#pragma once

#include <cstdint>

namespace vorn::pages {

// Which control the factory makes for a node.
enum class NodeKind : uint32_t {
  None = 0,
  Text = 1001,
  Submenu = 1002,
  CheckBox = 1003,
  ListBox = 1004,
  PictureBox = 1005,
  EditBox = 1006,
  PlainView = 1007,  // a bare full-screen view without a controller
  OneOf = 1008,
  Scale = 1009,
  DateEditor = 1010,
  TimeEditor = 1011,
  ProgressBar = 1012,
  ListItem = 1013,  // a row of a list box
  MultiLineText = 1014,
  Clock = 1015,
  Chart = 1016,
  LabelledPicture = 1017,
  Separator = 1018,
  AnimatedImage = 1019,
  MovableImage = 1020,
  ImageCheckBox = 1021,
  FavouriteRow = 1022,
  PageContainer = 2001,
  VerticalList = 2002,
  HorizontalList = 2003,
  SetupRow = 2004,
  SlidingPanel = 2005,
  Flow = 2006,
  Reorder = 2007,
  TreeNode = 2008,
  FanChart = 2009,
  FocusCycle = 2010,
  VornSetupPage = 2011,
};

// How a node's value or text is held (the formatting rules live in pages/format).
enum class ValueType : uint32_t {
  None = 0,
  Unsigned8 = 101,
  Unsigned16 = 102,
  Unsigned32 = 103,
  Unsigned64 = 104,
  Text = 105,
  OneOfIndex = 106,  // the selected option's index
  CheckBox = 107,    // one byte, non-zero = on
  Date = 108,        // an EFI_TIME: year, month, day
  Time = 109,        // an EFI_TIME: hour, minute, second
  Signed8 = 110,
  Signed16 = 111,
  Signed32 = 112,
  Signed64 = 113,
  Password = 114,   // text shown masked
  FieldText = 115,  // text of a dialog field
  HoursMinutes = 116,
};

// Which value record a node's control receives.
enum class ValueKind : uint32_t {
  None = 0,
  TextLimits = 201,
  Options = 202,
  OptionItem = 203,  // marks an option entry, never a record of its own
  Signed8 = 204,
  Signed16 = 205,
  Signed32 = 206,
  Signed64 = 207,
  Unsigned8 = 208,
  Unsigned16 = 209,
  Unsigned32 = 210,
  Unsigned64 = 211,
  // A dialog's number field (date, time, address parts); such a node receives a Signed16 record.
  DialogNumber = 111,
};

// Where a descriptor's data comes from.
enum class ItemClass : uint32_t {
  EngineControl = 4096,    // an engine ControlRecord
  TemplateElement = 4097,  // a template element's payload
  TokenElement = 4098,     // two string tokens, the second used when non-zero
};

// The role of a node: decides where its texts and values come from and what its events do. The
// engine bridge, the template builders and the event callback name further roles of their own
// with SubKind{value}.
enum class SubKind : uint32_t {
  None = 0,
  // Engine control items (the engine bridge).
  Prompt = 0x10000,
  Help = 0x10001,
  Value = 0x10002,
  HookText = 0x10005,  // a text produced by the engine's text hook for a control
  EnginePageRoot = 0x10010,
  EngineRowList = 0x10011,
  EngineRow = 0x10012,
  StaticText = 0x10013,  // a template entry's string token without callback
  TemplateRoot = 0x10100,
  PasswordField = 0x10141,  // its descriptor outlives its tree
  AlwaysFocusablePrompt = 0x40001,
  BoundElement = 0x41001,  // a template element bound to an engine control
};

// What the next update pass must do for a node. Codes only ever rise until the pass clears them.
enum class PendingUpdate : uint8_t {
  None = 0,
  State = 1,    // enable, visibility
  Label = 2,    // label text, then state
  Value = 4,    // value kind and record, label, focusability, state
  Rebuild = 8,  // drop the node's controls and make and bind them again
};

constexpr PendingUpdate Raise(PendingUpdate current, PendingUpdate wanted) {
  return static_cast<uint8_t>(wanted) > static_cast<uint8_t>(current) ? wanted : current;
}

enum class ItemState : uint8_t {
  Normal = 0,
  Disabled = 1,  // visible, not focusable
  Hidden = 2,
};

// Numeric display modes (a numeric question's display bits).
enum class DisplayMode : uint8_t {
  SignedDecimal = 0,
  UnsignedDecimal = 16,
  Hexadecimal = 32,
};

// Node ids key the attribute tables; element ids link a template's entries. Both repeat between
// screens: they mean something only within one tree.
using NodeId = int32_t;
using ElementId = uint32_t;

}  // namespace vorn::pages
