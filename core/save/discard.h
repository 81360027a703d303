// Discarding setup's edits: the working cache read again from storage, and leaving setup without
// saving.
#pragma once

#include "platform/base/result.h"

namespace vorn::engine {

// "Load Previous Values": asks first when `ask` is set (false when declined); then rebuilds the
// working cache from storage, writes back the platform language last kept (by a defaults load or
// a save), and tells the drivers and other firmware. Fails when the cache cannot be rebuilt.
Result<bool> LoadPreviousValues(bool ask);

// "Exit Without Saving": asks; when confirmed, discards the edits (without asking again) and
// forgets that changes were saved. True when setup is to be left.
bool ExitWithoutSaving();

}  // namespace vorn::engine
