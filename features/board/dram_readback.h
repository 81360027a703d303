// DRAM read-back: beside the memory-timing and memory-voltage questions of the board's memory
// settings forms, the value the memory controller really runs with. The page builders ask which
// questions have read-backs; the text is made again whenever the row is drawn. The tables are
// keyed by the memory driver's prompt tokens, matched as numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn::features {

// The forms whose questions carry read-backs.
inline constexpr uint16_t kMemoryTimingForm = 10009;
inline constexpr uint16_t kMemoryVoltageForm = 10393;

// What the builder adds for a question: a box a channel, or one voltage box.
enum class ReadbackKind : uint8_t { PerChannel = 1, Voltage = 255 };
// Which value a box shows.
enum class ReadbackType : uint8_t { ChannelA = 0, ChannelB = 1, Voltage = 255 };

// The read-back of the question with this prompt token, if it has one. Also takes the channels'
// presence afresh on the platforms whose memory controller is known.
std::optional<ReadbackKind> DramReadbackQuery(uint16_t promptToken);
// The box's text (empty for an absent channel).
std::u16string DramReadbackText(uint16_t promptToken, uint8_t type);

// The voltage text of a reading in millivolts: "1.005V"; 0 (no reading) gives "0.000V".
std::u16string DramVoltageText(uint64_t millivolts);
// The drive-strength text (ohms, five characters) of a register value for the token.
std::u16string DriveStrengthText(uint16_t promptToken, uint32_t value);

}  // namespace vorn::features
