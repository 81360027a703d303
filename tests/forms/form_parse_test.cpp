#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

TEST(FormParse, Dump) {
  FormsRig rig;
  rig.Publish(ListGuid(1), SampleFormSet(), SampleStrings());
  ASSERT_TRUE(HiiParseAll().ok());
  for (uint32_t p = 0; p < Forms().PageCount(); ++p) {
    printf("page %u: %s\n", p, DescribePage(p).c_str());
    for (auto& line : PageControls(p)) printf("   \"%s\",\n", line.c_str());
  }
  for (uint32_t v = 0; v < Forms().VariableCount(); ++v) {
    const VariableRecord& r = *Forms().Variable(v);
    printf("var %u flags=%x size=%u store=%u\n", v, r.flags, r.size, r.varStoreId);
  }
}

}  // namespace
}  // namespace vorn::engine::test
