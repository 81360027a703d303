// The confirmation boxes of the whole-setup operations.
#pragma once

#include "core/links/form_engine.h"
#include "resources/string_tokens.h"

namespace vorn::engine {

inline constexpr ConfirmationBox kLoadPreviousValuesBox = {strings::kLoadPreviousValuesTitle,
                                                           strings::kLoadPreviousValuesQuestion};
inline constexpr ConfirmationBox kSaveAndResetBox = {strings::kSaveAndReset, strings::kSaveAndResetQuestion};
inline constexpr ConfirmationBox kSaveAndExitBox = {strings::kSaveAndExit, strings::kSaveAndExitQuestion};
inline constexpr ConfirmationBox kLoadOptimizedDefaultsBox = {strings::kLoadOptimizedDefaults,
                                                              strings::kLoadOptimizedDefaultsQuestion};
inline constexpr ConfirmationBox kExitWithoutSavingBox = {strings::kExitWithoutSaving,
                                                          strings::kExitWithoutSavingQuestion};

}  // namespace vorn::engine
