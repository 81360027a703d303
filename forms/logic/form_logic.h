// The form engine's logic joined to the rest of the engine: the condition evaluator the options
// of questions are filtered with, the callbacks, defaults and checks that save, discard and load
// defaults ask for, and the REF targets resolved whenever the parsed forms change.
#pragma once

namespace vorn::engine {

// At the driver's entry.
void FormLogicInstall();
// At teardown (and between host tests): the links are let go and what the logic keeps is freed.
void FormLogicRelease();

}  // namespace vorn::engine
