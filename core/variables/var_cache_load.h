// Building the working cache: a copy of the stored values (read again while POST or setup runs,
// kept once the front end runs or the system boots), filled from a fallback where storage had
// nothing, with the orders of boot options, driver options and legacy devices in their cached
// form, where "Disabled" slots hold the placeholder numbers.
#pragma once

#include "core/variables/var_cache_entry.h"

namespace vorn::engine {

// Fills `array` with a copy of the stored values; the first two bytes of the dynamic-page count
// always come from storage. The array is installed before it is filled, so a failure leaves it
// partly filled. EFI_OUT_OF_RESOURCES when memory runs out.
Result<void> VarCacheCreate(VarCacheArray& array);

// (Re)builds the engine's working cache; entries storage could not give are copied from
// `fallback` when it has them. Fails with EFI_NOT_READY without a variable list.
Result<void> VarCacheLoad(const VarCacheArray* fallback = nullptr);

// Forgets the stored-values copy.
void VarCacheFreeOriginal();

// The cached form of the order variables: inactive boot and driver options, and disabled legacy
// devices, become placeholders. Every legacy group is checked against the bytes behind it.
void VarCacheNormalizeOrders(VarCacheArray& array);

}  // namespace vorn::engine
