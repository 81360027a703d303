// The engine's text-mode object model: the root every popup, control, frame, page and application
// object of the text side derives from, the control base that popups and per-type controls share,
// and the tables of operations that other parts of the driver may replace while it runs.
//
// Objects are made with UiCreate (fallible, as every allocation that can fail at POST must be) and
// owned by a UiPtr; the destructor releases what an object owns. A caller initialises an object
// from its description record, places it, sizes it, colours it and sets its callback, then offers
// it input through HandleAction and draws it into the text screen.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "core/setup_data/records.h"
#include "platform/base/result.h"

namespace vorn::engine::ui {

class UiAction;
class UiObject;

// What an object reports its result through: function(context, the object, argument). The
// argument is the one stored with the callback or, for popups, a pointer to the answer (null when
// the user cancelled).
using UiCallback = void (*)(void* context, UiObject& sender, void* argument);

// What a control or popup hands its callback when it stores a value: where the value goes in
// which setup variable, how many bytes, and the value itself (a text for the text popups).
struct ControlValueData {
  uint32_t variableIndex = 0;
  uint32_t offset = 0;
  uint32_t byteCount = 0;
  const void* value = nullptr;
};

template <typename T>
using UiPtr = std::unique_ptr<T>;

// Builds an object; EFI_OUT_OF_RESOURCES when there is no memory for it.
template <typename T, typename... Args>
Result<UiPtr<T>> UiCreate(Args&&... args) {
  T* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (object == nullptr) return Fail(status::kOutOfResources);
  return UiPtr<T>(object);
}

class UiObject {
 public:
  UiObject() = default;
  virtual ~UiObject() = default;
  UiObject(const UiObject&) = delete;
  UiObject& operator=(const UiObject&) = delete;

  virtual Result<void> Draw() { return Ok(); }
  // Offers an input action. EFI_UNSUPPORTED: not consumed; success: consumed. Handlers that act on
  // a key or click usually clear the action themselves; loops clear what is still pending.
  virtual Result<void> HandleAction(UiAction& action);
  virtual Result<void> SetCallback(void* context, UiCallback function, void* argument);

  bool HasCallback() const { return callback_ != nullptr; }
  void* CallbackContext() const { return context_; }
  void* CallbackArgument() const { return argument_; }
  // Calls the callback, when one is set, with the given argument.
  void NotifyCallback(void* argument) {
    if (callback_ != nullptr) callback_(context_, *this, argument);
  }

 private:
  UiCallback callback_ = nullptr;
  void* context_ = nullptr;
  void* argument_ = nullptr;
};

// ---- Frames as the controls see them ----------------------------------------------------------

enum class FrameType : uint32_t {
  Main = 0,
  Title = 1,
  Help = 2,
  Navigation = 3,
  SubTitle = 4,
  StatusLine = 5,
  None = 7,
};

// One rectangular area of a text-mode page, as the screen layout describes it. Controls measure
// themselves against the frame that lists them.
struct FrameLayout {
  FrameType type = FrameType::None;
  bool visible = false;
  bool bordered = false;  // keeps one cell free on every side
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t top = 0;
  uint8_t left = 0;
  uint8_t foreground = 0;
  uint8_t background = 0;

  uint8_t Attribute() const { return foreground | background; }
};

// Where a text-mode page puts its controls: the left margin inside a frame, the column of the
// values and the margin of the prompts. The screen layout sets them for the screen's width.
struct TextLayout {
  uint8_t controlMargin = 2;
  uint8_t valueColumn = 24;
  uint8_t promptMargin = 2;
};
TextLayout& EngineTextLayout();

// ---- Controls ---------------------------------------------------------------------------------

// The base of every popup and control: a private copy of the control's record, a place, a size,
// two attributes and the focus and active marks.
class UiControl : public UiObject {
 public:
  // Copies the record; EFI_UNSUPPORTED when it has no opcode or is not marked valid (nothing is
  // copied then).
  virtual Result<void> Initialize(const ControlRecord& record);
  virtual Result<void> SetFocus(bool focused);
  virtual Result<void> SetPosition(uint16_t column, uint16_t row);
  virtual Result<void> SetDimensions(uint16_t width, uint16_t height);
  // A zero attribute leaves that one as it was.
  virtual Result<void> SetAttributes(uint8_t foreground, uint8_t background);
  // The rows the control takes when listed in `frame` (null: outside any frame); it may resize
  // itself to the frame. EFI_UNSUPPORTED for controls that are never listed.
  virtual Result<uint16_t> GetControlHeight(const FrameLayout* frame);

  const ControlRecord& Record() const { return record_; }
  ControlRecord& Record() { return record_; }
  uint16_t Column() const { return column_; }
  uint16_t Row() const { return row_; }
  uint16_t Width() const { return width_; }
  uint16_t Height() const { return height_; }
  uint8_t Foreground() const { return foreground_; }
  uint8_t Background() const { return background_; }
  uint8_t Attribute() const { return foreground_ | background_; }
  bool Focused() const { return focused_; }
  // Set while the control edits its value or shows its popup.
  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  FrameType Frame() const { return frameType_; }
  void SetFrame(FrameType type) { frameType_ = type; }

 protected:
  // For the classes whose SetFocus stores the flag.
  void StoreFocus(bool focused) { focused_ = focused; }

 private:
  ControlRecord record_{};
  uint16_t column_ = 0;
  uint16_t row_ = 0;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint8_t foreground_ = 0;
  uint8_t background_ = 0;
  bool focused_ = false;
  bool active_ = false;
  FrameType frameType_ = FrameType::Main;
};

// ---- Replaceable operations -------------------------------------------------------------------

// The drawing and input handling of a class whose operations another part of the driver replaces
// while it runs: the graphical front end puts its own date, time and numeric handling in place
// when it starts, and a dialog draws its fields its own way for its duration. Such a class keeps
// one table for all its objects; its Draw and HandleAction go through it, and `Own` holds the
// class's own functions so a replacement can fall back on them.
template <typename T>
struct ControlOps {
  Result<void> (*draw)(T& control);
  Result<void> (*handleAction)(T& control, UiAction& action);
};

// Puts one operation in place for a scope and the previous one back after it.
template <typename Operation>
class OperationReplacement {
 public:
  OperationReplacement(Operation& slot, Operation replacement)
      : slot_(slot), previous_(std::exchange(slot, replacement)) {}
  ~OperationReplacement() { slot_ = previous_; }
  OperationReplacement(const OperationReplacement&) = delete;
  OperationReplacement& operator=(const OperationReplacement&) = delete;

 private:
  Operation& slot_;
  Operation previous_;
};

}  // namespace vorn::engine::ui
