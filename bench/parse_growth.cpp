// Parsing a form set of 10,000 questions against one of 1,000, the whole build from the HII
// database to the engine's tables. Prints "parse_growth <large time / small time>", the best of
// several rounds of each; linear growth gives 10.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/hii/hii_protocols.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "platform/ifr/ifr_builder.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace build = vorn::ifr;
namespace op = efi::ifr;

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
// The form count grows with the questions: 1,000 of them make 10 forms, 10,000 make 100.
constexpr int kQuestionsPerForm = 100;
constexpr int kRounds = 7;
constexpr efi::Guid kFormSet = {0xBE7C0001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr efi::Guid kStore = {0xBE7C0002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr efi::Guid kList = {0xBE7C0003, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Questions of the usual kinds, a third of them under a condition, in forms of a hundred that
// the first form links to.
std::vector<uint8_t> FormSetOf(int questions) {
  build::IfrBuilder ifr;
  const int forms = questions / kQuestionsPerForm;
  ifr.FormSet({.guid = kFormSet, .title = 1}, [&] {
    ifr.VarStore({.id = 1, .guid = kStore, .name = "Bench", .size = 0xFFFF});
    for (int f = 0; f < forms; ++f) {
      ifr.Form({.id = uint16_t(f + 1), .title = 2}, [&] {
        // Link ids start at 0x8002, clear of the question ids, which reach only 10,000 (0x2710) in
        // the larger set.
        if (f == 0)
          for (int target = 2; target <= forms; ++target)
            ifr.Ref({.prompt = 3, .id = uint16_t(0x8000 + target)}, uint16_t(target));
        for (int i = 0; i < kQuestionsPerForm; ++i) {
          const auto id = uint16_t(f * kQuestionsPerForm + i + 1);
          // Each question has two bytes to itself, so a 16-bit numeric does not run into its
          // neighbour: id 3 sits at offset 6, id 4 at 8. The largest id gives offset 20,000, well
          // short of the wrap at 0xFFF0.
          const build::Question q{
              .prompt = 4, .help = 5, .id = id, .varStore = 1, .offset = uint16_t((id * 2) % 0xFFF0)};
          switch (i % 3) {
            case 0:
              ifr.OneOf(q, build::Width::U8, [&] {
                ifr.Option(6, 0, op::option_flag::kDefault);
                ifr.Option(7, 1);
              });
              break;
            case 1:
              // The question just before is a one-of in the same form, because i restarts at 0 in
              // each form. Its second option, value 1, hides this checkbox.
              ifr.SuppressIf(build::EqIdVal(uint16_t(id - 1), 1),
                             [&] { ifr.Checkbox(q, op::checkbox_flag::kDefault); });
              break;
            default:
              ifr.Numeric(q, {.width = build::Width::U16, .max = 100, .step = 1},
                          [&] { ifr.Default(0, build::Value::U16(50)); });
              break;
          }
        }
      });
    }
  });
  return ifr.Package();
}

// Builds the package and fills the database once, outside the timing. A failure comes back as -1,
// which cannot be mistaken for a time.
double BestParse(int questions) {
  vorn::testfw::Machine machine;
  const auto list = vorn::testfw::PackageListBuilder(kList).Package(FormSetOf(questions)).Build();
  if (!machine.Hii().Add(list).ok() || !vorn::engine::HiiLocateProtocols().ok()) return -1;
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    // The page count is read only after a successful parse and before the release. For 1,000
    // questions it has to be at least 11, one more than the number of forms.
    const bool parsed =
        vorn::engine::HiiParseAll().ok() && vorn::engine::Forms().PageCount() > uint32_t(questions / kQuestionsPerForm);
    // Inside the timed span, so a round's figure covers the parse and its release. It runs after a
    // failed parse too.
    vorn::engine::HiiParseRelease();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    if (!parsed) return -1;
  }
  vorn::engine::ResetHiiState();
  return best;
}

}  // namespace

int main() {
  const double small = BestParse(kSmall);
  const double large = BestParse(kLarge);
  if (small <= 0 || large <= 0) {
    std::fprintf(stderr, "parse_growth: the form sets did not parse\n");
    return 1;
  }
  std::printf("parse_growth %.2f\n", large / small);
  return 0;
}
