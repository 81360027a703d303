// The setup data section of the driver's own file, which a board may replace: the header's
// offsets and counts are checked, then every page, its controls, every variable and form set the
// tables lead to is read whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/setup_data/setup_data.h"

namespace {

using namespace vorn::engine;

void Touch(const void* first, size_t size) {
  const auto* bytes = static_cast<const volatile uint8_t*>(first);
  (void)bytes[0];
  (void)bytes[size - 1];
}

void ReadTables(const EngineTables& tables) {
  for (uint32_t i = 0; i < tables.pages.Count(); ++i) {
    auto page = PageRecordGet(tables, i);
    if (!page) continue;
    Touch(*page, PageRecordSize((*page)->controlCount));
    for (uint32_t c = 0; c < (*page)->controlCount; ++c)
      Touch(tables.controlBase + (*page)->ControlOffsets()[c], sizeof(ControlRecord));
  }
  for (uint32_t i = 0; i < tables.variables.Count(); ++i)
    Touch(tables.variables.At<VariableRecord>(i), sizeof(VariableRecord));
  for (uint32_t i = 0; i < tables.formSets.Count(); ++i)
    Touch(tables.formSets.At<FormSetRecord>(i), sizeof(FormSetRecord));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> blob(data, data + size);
  auto tables = SetupDataHeaderRead(blob);
  if (!tables) return 0;
  if (tables->screenText != nullptr) Touch(tables->screenText, sizeof(ScreenTextRecord));
  for (const FormSetPackageEntry& entry : tables->packageTable) Touch(&entry, sizeof entry);
  ReadTables(tables->own);
  return 0;
}
