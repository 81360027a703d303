// The IFR expression evaluator: one machine for every expression of a form, run directly over the
// form set's IFR bytes. A condition (SUPPRESS_IF, GRAY_OUT_IF ...), a rule, a VALUE and a
// question's READ, WRITE or DEFAULT expression are postfix opcode sequences; the machine pushes
// and pops values on a stack of its own, follows RULE_REFs with an explicit frame stack, and asks
// the forms around it (ExprContext) for question values, strings and variables.
//
// The bytes come from other drivers: every opcode is checked against the code's bounds and its
// own length before a field is read, and the stack, the rule depth, the strings an evaluation
// makes and the number of steps are all bounded, so no expression can run away with the stack or
// the pool. Nothing here recurses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "forms/expr/expr_value.h"
#include "platform/base/bytes.h"
#include "platform/base/result.h"
#include "platform/uefi/protocols/hii.h"

namespace vorn::engine {

// Conditions and VALUEs use the operators of the expression language; the expressions of a
// question (READ, WRITE, DEFAULT) may also GET and SET variables and MAP values, and an UNDEFINED
// among them makes the whole expression undefined at once.
enum class ExprMode : uint8_t { Condition, Question };

// A value handed to the machine; a STRING whose text is not an HII string carries the text.
struct ExprAnswer {
  ExprValue value;
  std::optional<std::u16string> text;
};

// What an evaluation asks of the forms it runs in. The defaults stand for forms with no questions,
// no strings, no rules and no variables, which is what the bytes-only entry evaluates against.
class ExprContext {
 public:
  virtual ~ExprContext() = default;

  // The value of a question of the evaluated form set, as the evaluated record's page sees it; a
  // question no control carries is UINT64 0.
  virtual Result<ExprAnswer> Question(efi::QuestionId id);
  // QUESTION_REF3 naming the form set by GUID (when not zero) or by a device-path string.
  virtual Result<ExprAnswer> QuestionElsewhere(efi::QuestionId id, efi::StringId devicePath, const efi::Guid& formSet);
  // THIS: the value of the question that owns the evaluated expression.
  virtual Result<ExprAnswer> This();
  // An HII string of the evaluated form set's package list.
  virtual std::optional<std::u16string> Text(efi::StringId id);
  // Where a rule's expression starts, as an offset into the evaluated code.
  virtual std::optional<size_t> RuleStart(uint8_t ruleId);
  // Case mapping and pattern matching of the platform's collation.
  virtual Result<void> ToLower(std::u16string& text);
  virtual Result<void> ToUpper(std::u16string& text);
  virtual Result<bool> Match(std::u16string_view text, std::u16string_view pattern);
  // GET and SET: `size` bytes of a variable store, at `info` (an offset, or a name string).
  virtual Result<ExprValue> VarGet(efi::VarStoreId store, uint16_t info, uint8_t type, size_t size);
  virtual Result<void> VarSet(efi::VarStoreId store, uint16_t info, Bytes value);
};

struct ExprOutcome {
  ExprValue value;
  // The text of a STRING result (the machine's own strings do not outlive the evaluation).
  std::optional<std::u16string> text;
  // Offset of the opcode the expression stopped at: an END, or the first opcode after it.
  size_t end = 0;
  bool stoppedOnEnd = false;
};

// The machine's bounds.
inline constexpr size_t kExprMaxStackDepth = 1024;
inline constexpr size_t kExprMaxRuleDepth = 8;
inline constexpr size_t kExprMaxSteps = 65536;
inline constexpr size_t kExprMaxStringLength = 4096;  // characters of one string an evaluation makes
inline constexpr size_t kExprMaxStringCharacters = 256 * 1024;

// Evaluates the expression whose first opcode is at `start` of `code`. Malformed bytes are
// EFI_VOLUME_CORRUPTED; an opcode the mode does not support fails with EFI_UNSUPPORTED; an
// expression that leaves no value is EFI_ACCESS_DENIED (a question's expression is then
// undefined), one that leaves more than one EFI_INVALID_PARAMETER; the operators' own errors as
// each states; a bound reached is EFI_OUT_OF_RESOURCES.
Result<ExprOutcome> ExprRun(Bytes code, size_t start, ExprContext& context, ExprMode mode);

// The entry for fuzzing and for tests of the operators: the whole of `expression` against forms
// with no questions, strings or variables.
Result<ExprOutcome> ExprEvaluateBytes(Bytes expression, ExprMode mode = ExprMode::Condition);

}  // namespace vorn::engine
