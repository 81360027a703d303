// The settings change log: before a save the user sees every changed question of the setup's own
// forms as "prompt [old]->[new]"; confirming saves, stores that summary with a time stamp in
// "BiosEventLog" and resets. The "Last Modified" button shows the stored log of the last save.
// Other drivers' questions are saved as usual but not listed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/setup_data/records.h"
#include "pages/tree/page_item.h"

namespace vorn::features {

// Lines are cut to this length, and a list holds at most this many.
inline constexpr size_t kLogLineLength = 99;
inline constexpr size_t kLogLineCount = 255;

// Remembers the working cache as setup starts; later comparisons are against it. Once a run.
void ChangeLogTakeSnapshot();
// The changed questions now, one line each (no time stamp), in page order.
std::vector<std::u16string> ChangeLogDiff();

// F10: builds the summary and shows it.
void ChangeLogBuildSummary();
// "Last Modified": the stored log.
void ChangeLogOpenViewer();
// The summary's Ok: saves first; only a completed save writes the log, marks the reset and ends
// setup. A refused or failed save leaves everything as it was and setup open.
void ChangeLogSaveAndExit(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);

// The list fills (the list box asks with index -1).
void ChangeLogFillSummary(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);
void ChangeLogFillViewer(pages::ItemDescriptor& descriptor, const pages::PageEvent& event);

// The stored log split into lines, bounded in length and count.
std::vector<std::u16string> ChangeLogSplit(std::span<const uint8_t> stored);

// What the log shares with the overclocking profile's settings list.
// "[year/month/day hour:minute:second]" of the real-time clock, the first line of both.
std::u16string ChangeLogTimeStamp();
// Forms whose questions neither lists: they are the overclocking profile's own business.
bool ChangeLogFormExcluded(uint16_t formId);
// An ordinary one-of, check box, number or string question that is shown or grey.
bool ChangeLogControlListed(const engine::ControlRecord& control);
// The question's prompt, without its leading blanks.
std::u16string ChangeLogPrompt(const engine::ControlRecord& control);
// Its value in the working cache as the user reads it; nothing when its options cannot be read.
std::optional<std::u16string> ChangeLogCurrentText(const engine::ControlRecord& control);

pages::PageItem* ChangeLogSummaryTree();
pages::PageItem* ChangeLogViewerTree();
// The summary's and the viewer's texts and lists go; the snapshot stays for the next visit.
void ChangeLogReleaseTexts();
void ChangeLogRelease();

}  // namespace vorn::features
