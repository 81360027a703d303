// The walk over one form: every statement, question, RULE and INCONSISTENT_IF or NO_SUBMIT_IF
// check becomes a control record with its variable, flags, refresh settings, first enclosing
// condition and default values, appended to the page under construction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "forms/ifr/ifr_op.h"
#include "forms/parse/form_id_map.h"
#include "forms/parse/parse_environment.h"
#include "forms/parse/variable_stores.h"

namespace vorn::engine {

// What the walk of a form reads of the walk of its form set.
struct FormWalkContext {
  ParseEnvironment& env;
  efi::HiiHandle handle;
  const VarStoreMap& varStores;
  const FormIdMap& formIds;
  IfrOp formLevelCondition;  // a condition around the form itself, while one is open
  Page& page;                // the page under construction
};

struct FormWalkResult {
  size_t consumed;  // bytes from the FORM up to and including its END
  Status status;    // EFI_OUT_OF_RESOURCES when records could not be made for the rest of the form
};

FormWalkResult FormQuestionWalk(FormWalkContext& context, IfrOp form);

// Copies a default value of an IFR value type into its storage form. BUFFER and REF take
// `presetSize` bytes; OTHER (and a DEFAULT whose value is an expression) takes the constant of a
// VALUE { UINTn } scope of `defaultOp`, else nothing. Returns the value's size; at most out.size()
// bytes are written, the rest of `out` is zeroed.
uint16_t IfrDefaultValueCopy(uint8_t type, Bytes value, uint16_t presetSize, MutableBytes out, IfrOp defaultOp);

// A CHECKBOX whose scope holds the switch GUID opcode is a switch; any other a check box.
EngineControlType CheckboxControlType(IfrOp checkbox);

}  // namespace vorn::engine
