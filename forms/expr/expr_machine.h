// Inside the expression evaluator: the machine that runs one evaluation, shared by the files that
// implement its operators. Not for use outside forms/expr.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/expr/expr_evaluator.h"
#include "forms/ifr/ifr_op.h"
#include "platform/services/pool_array.h"

namespace vorn::engine::expr {

class Machine {
 public:
  Machine(Bytes code, ExprContext& context, ExprMode mode) : code_(code), context_(context), mode_(mode) {}

  Result<ExprOutcome> Run(size_t at);

  // ---- For the operators.
  ExprContext& Context() { return context_; }
  Result<void> Push(const ExprValue& value);
  Result<ExprValue> Pop();
  Result<void> PushAnswer(const ExprAnswer& answer);
  // The text of a STRING value; EFI_NOT_FOUND when it names no string.
  Result<std::u16string> TextOf(const ExprValue& value);
  // A new string of the evaluation.
  Result<ExprValue> NewString(std::u16string text);
  // Negative, 0 or positive; EFI_INVALID_PARAMETER when the two cannot be compared.
  Result<int> Compare(const ExprValue& a, const ExprValue& b);

 private:
  struct Frame {
    size_t returnTo;    // the opcode after the RULE_REF
    size_t stackDepth;  // values on the stack when the rule began
  };

  // The opcode at an offset, its length checked against the code.
  Result<IfrOp> OpAt(size_t at) const;
  Result<void> Execute(IfrOp op, size_t& next);
  Result<void> EnterRule(IfrOp op, size_t& next);
  Result<bool> LeaveRule(size_t& next);
  Result<void> Map(IfrOp op, size_t& next);
  Result<ExprOutcome> Finish(size_t at, bool onEnd);

  Bytes code_;
  ExprContext& context_;
  ExprMode mode_;
  fw::PoolArray<ExprValue> stack_;
  std::array<Frame, kExprMaxRuleDepth> frames_{};
  size_t frameCount_ = 0;
  std::vector<std::u16string> strings_;
  size_t stringCharacters_ = 0;
  bool undefinedEnds_ = false;
};

// The opcode groups of the expression language, by what they take from the stack.
Result<void> ApplyLogic(Machine& m, IfrOp op);
Result<void> ApplyComparison(Machine& m, IfrOp op);
Result<void> ApplyArithmetic(Machine& m, IfrOp op);
Result<void> ApplyQuestionRef(Machine& m, IfrOp op);
Result<void> ApplyConversion(Machine& m, IfrOp op);
Result<void> ApplyStringOperator(Machine& m, IfrOp op);
Result<void> ApplyStorage(Machine& m, IfrOp op);

// A constant opcode's value (UINT8 ... ONES, TRUE, FALSE, VERSION, STRING_REF1, UNDEFINED).
std::optional<ExprValue> ConstantOf(IfrOp op);

// The shortest length each opcode of the language has; 0 for opcodes that are not part of it.
size_t ExpressionOpcodeLength(Opcode code);

}  // namespace vorn::engine::expr
