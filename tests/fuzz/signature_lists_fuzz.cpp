// The secure-boot key variables' signature-list chains as another driver or an operating system
// stored them, read as the security page reads them: each of the input's records
// (tests/fuzz/fuzz_records.h; the tag picks the variable) seeds a key variable or its default, the
// page's state refresh checks and compares them, and the input as a whole goes through the check
// and the walk at every smallest size a reader asks for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/platform/platform_hooks.h"
#include "core/platform/signature_lists.h"
#include "tests/core/engine_rig.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "tests/fuzz/fuzz_records.h"

namespace {

constexpr efi::Guid kImageSecurityDatabaseGuid = {
    0xD719B2CB, 0x3D3A, 0x4596, {0xA3, 0xBC, 0xDA, 0xD0, 0x0E, 0x67, 0x65, 0x6F}};

struct KeyName {
  const char16_t* name;
  const efi::Guid* vendor;
};
constexpr KeyName kKeys[] = {
    {u"db", &kImageSecurityDatabaseGuid},      {u"dbx", &kImageSecurityDatabaseGuid},
    {u"KEK", &efi::kGlobalVariableGuid},       {u"PK", &efi::kGlobalVariableGuid},
    {u"dbDefault", &efi::kGlobalVariableGuid}, {u"KEKDefault", &efi::kGlobalVariableGuid},
    {u"PKDefault", &efi::kGlobalVariableGuid},
};

void Touch(vorn::Bytes data) {
  if (data.empty()) return;
  volatile uint8_t last = data[data.size() - 1];
  (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vorn::Bytes input(data, size);
  {
    vorn::engine::rig::EngineRig rig(vorn::fuzz::EngineMachine());
    for (const vorn::fuzz::FuzzRecord& record : vorn::fuzz::SplitRecords(input)) {
      const KeyName& key = kKeys[record.tag % std::size(kKeys)];
      rig.machine.Variables().Seed(key.name, *key.vendor, vorn::engine::rig::kNvBsRt,
                                   std::vector<uint8_t>(record.bytes.begin(), record.bytes.end()));
    }
    vorn::engine::SecureVarStateRefresh();
    (void)vorn::engine::SignatureListCheck(input);
    for (const size_t smallest : {size_t{0}, vorn::engine::kSignatureListHeaderSize, size_t{45}, size_t{76}}) {
      for (const vorn::engine::SignatureListView& list : vorn::engine::SignatureListsOf(input, smallest))
        if (auto first = list.FirstSignatureData()) Touch(*first);
    }
  }
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) std::abort();
  return 0;
}
