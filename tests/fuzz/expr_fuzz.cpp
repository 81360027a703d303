// An IFR expression from another driver's forms, evaluated on its own: the first byte picks the
// mode and where the rules start, the rest is the code. The evaluation runs once against forms
// with nothing in them and once against a small form set's questions, strings, rules and
// variables, so that operators past the first operand check are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/expr/expr_evaluator.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

using namespace vorn::engine;

class SmallForms : public ExprContext {
 public:
  SmallForms(vorn::Bytes code, uint8_t seed) : code_(code), seed_(seed) {}

  vorn::Result<ExprAnswer> Question(efi::QuestionId id) override {
    if (id % 3 == 0) return ExprAnswer{ExprValue::String(0, StringOrigin::Hii), u"ab,c"};
    if (id % 3 == 1) return ExprAnswer{ExprValue::Boolean(id & 4), {}};
    return ExprAnswer{ExprValue::U64(id * 0x10001ull), {}};
  }
  vorn::Result<ExprAnswer> This() override { return Question(seed_); }
  std::optional<std::u16string> Text(efi::StringId id) override {
    static const char16_t* const kTexts[] = {u"", u"ab", u"0x1f", u"a,b,c", u"True", u"12ab", u"x*", u"size 0x10"};
    if (id == 0 || id > std::size(kTexts)) return std::nullopt;
    return std::u16string(kTexts[id - 1]);
  }
  // Rules start at offsets the seed picks, inside the code or not.
  std::optional<size_t> RuleStart(uint8_t id) override {
    if (id > 3) return std::nullopt;
    return (size_t(seed_) * (id + 1)) % (code_.size() + 2);
  }
  vorn::Result<ExprValue> VarGet(efi::VarStoreId store, uint16_t info, uint8_t type, size_t size) override {
    if (store == 0) return ExprContext::VarGet(store, info, type, size);
    return ExprValue::U64(info);
  }
  vorn::Result<void> VarSet(efi::VarStoreId store, uint16_t info, vorn::Bytes value) override {
    if (store == 0) return ExprContext::VarSet(store, info, value);
    return vorn::Ok();
  }

 private:
  vorn::Bytes code_;
  uint8_t seed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const vorn::Bytes code(data + 1, size - 1);
  const ExprMode mode = (control & 1) != 0 ? ExprMode::Question : ExprMode::Condition;
  vorn::fuzz::InFirmware([&](vorn::testfw::Machine&) {
    if (auto outcome = ExprEvaluateBytes(code, mode)) {
      // Where the expression stopped lies inside the code.
      if (outcome->end > code.size()) std::abort();
    }
    SmallForms forms(code, control);
    (void)ExprRun(code, 0, forms, mode);
  });
  return 0;
}
