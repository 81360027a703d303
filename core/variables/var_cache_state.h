// The variable cache's state: the four cache arrays and the flags of the save flow, owned by the
// variables module for the whole boot. Everything that edits, saves, discards or loads defaults
// works on this one instance.
#pragma once

#include "core/variables/var_cache_entry.h"

namespace vorn::engine {

struct VariableCacheState {
  // The values being edited. While it is absent, reads fall back to the standard defaults.
  VarCacheArray working;
  // The values as read from storage when the working cache was built; its count is the variable
  // count at that time.
  VarCacheArray stored;
  VarCacheArray manufacturing;
  VarCacheArray standard;
  // The platform language as the defaults were last loaded (or settings last saved); a discard
  // writes it back.
  VarCacheEntry keptLanguage;

  bool settingChangedFlag = false;   // a setting was edited since the cache was built
  bool setupChangedFlag = false;     // defaults or saved changes are in effect: a reset is due
  bool changesSavedFlag = false;     // changes were saved in this run of setup
  bool loadingDefaultsFlag = false;  // defaults are being copied into the working cache
};

VariableCacheState& EngineVariables();

// Frees the working cache's values and the array, and nothing else (driver teardown).
void VarCacheFreeWorking();
// Frees every array and the kept language and clears the flags (between host tests' machines).
void VarCacheRelease();

}  // namespace vorn::engine
