// The engine-made records behind text that no form holds: the SUBTITLE each frame's text memo
// shows (the page sets its prompt before drawing), the root page's exit lines and the page-tab
// bar's record.
#pragma once

#include <cstdint>

#include "forms/text/ui_object.h"

namespace vorn::engine::ui {

// The SUBTITLE opcode the frame type's memo shows; its prompt is the text.
uint8_t* FrameSubtitle(FrameType type);
void FrameSubtitleSetPrompt(FrameType type, efi::StringId prompt);

// A frame's text memo, placed and coloured for the frame.
Result<UiPtr<UiControl>> FrameMemoCreate(const FrameLayout& frame);

struct EngineTextLine;
// The record of one of the engine's text lines (engine control type 2); the line must outlive it.
ControlRecord EngineLineRecord(const EngineTextLine& line);

// An opcode address for records of the engine's own that stand for no IFR.
extern const uint64_t kSyntheticOpcode;

}  // namespace vorn::engine::ui
