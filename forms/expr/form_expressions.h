// The expressions of the parsed forms: a record's condition, a scope's expression, and the
// question values they read, evaluated against the variable cache. Each evaluation runs inside the
// checked IFR of the record's form set, for the record that owns it: its package list gives the
// strings, its page the questions it sees, and its question what THIS is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/setup_data/records.h"
#include "forms/expr/expr_evaluator.h"
#include "forms/expr/ifr_code.h"
#include "forms/ifr/ifr_op.h"

namespace vorn::engine {

// The scopes whose first opcodes are an expression: SUPPRESS_IF, NO_SUBMIT_IF, INCONSISTENT_IF,
// GRAY_OUT_IF, DISABLE_IF and VALUE.
bool IsExpressionScope(IfrOp op);
// The checks among them, which evaluate with themselves as the current condition.
inline bool IsCheckScope(IfrOp op) { return op.Is(Opcode::InconsistentIf) || op.Is(Opcode::NoSubmitIf); }

struct ScopeEvaluation {
  ExprValue value;
  std::optional<std::u16string> text;  // of a STRING value
  IfrOp stop;                          // the opcode the expression stopped at
  bool stoppedOnEnd = false;
};

// Evaluates the expression inside `scope` (one of the expression scopes, or the first opcode of a
// rule's expression) for `owner`. EFI_NOT_FOUND when the scope lies outside its form set's IFR.
Result<ScopeEvaluation> ExprEvaluateScope(const ControlRecord& owner, IfrOp scope, ExprMode mode = ExprMode::Condition);

// A question's READ or WRITE expression, or the VALUE of its DEFAULT: the expression of a question,
// which may GET and SET variables of its form set and MAP values.
Result<ScopeEvaluation> QuestionExpressionEvaluate(IfrOp start, const ControlRecord& control);

// The record's first condition evaluated. A condition pointer that is none of the expression
// scopes gives an undefined value with nothing consumed; `consumed` counts the bytes from the
// scope opcode to the end of the expression, the scope's END included when the expression ends
// the scope.
Result<ExprValue> ExprEvaluate(const ControlRecord& record, size_t& consumed);

// The value of a question as seen from a page: the first question control with that id on the
// page (during a check, one whose condition is the check, or any when no check is under way), else
// the first of the page's package list. A question no control carries is UINT64 0. EFI_NOT_FOUND
// for a page of no package list.
Result<ExprAnswer> QuestionValueGet(efi::QuestionId id, uint16_t pageIndex, IfrOp currentCondition = {});

// Writes a value to the first question control with that id, on the page or elsewhere in its
// package list, quietly: a value that expressions compute is no edit of the user's. Nothing found:
// success, nothing written.
Result<void> QuestionValueSet(efi::QuestionId id, uint16_t pageIndex, const ExprValue& value,
                              const std::optional<std::u16string>& text);

// For the five condition scopes: the header and the first opcode of its expression, with that
// opcode's scope if it opens one; 0 for any other opcode.
size_t ConditionScopeLength(IfrOp op);

// The forms an evaluation for `owner` asks its questions, strings, rules and variables of.
class FormExprContext : public ExprContext {
 public:
  FormExprContext(const ControlRecord& owner, IfrCode code, IfrOp currentCondition)
      : owner_(owner), code_(code), currentCondition_(currentCondition) {}

  Result<ExprAnswer> Question(efi::QuestionId id) override;
  Result<ExprAnswer> QuestionElsewhere(efi::QuestionId id, efi::StringId devicePath, const efi::Guid& formSet) override;
  Result<ExprAnswer> This() override;
  std::optional<std::u16string> Text(efi::StringId id) override;
  std::optional<size_t> RuleStart(uint8_t ruleId) override;
  Result<void> ToLower(std::u16string& text) override;
  Result<void> ToUpper(std::u16string& text) override;
  Result<bool> Match(std::u16string_view text, std::u16string_view pattern) override;
  Result<ExprValue> VarGet(efi::VarStoreId store, uint16_t info, uint8_t type, size_t size) override;
  Result<void> VarSet(efi::VarStoreId store, uint16_t info, Bytes value) override;

 private:
  const ControlRecord& owner_;
  IfrCode code_;
  IfrOp currentCondition_;
};

}  // namespace vorn::engine
