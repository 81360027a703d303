// A foreign driver's forms, the whole way they take: the input is the IFR of one form set, which
// is published in a package list with a few strings. The engine checks the package, parses every
// form set, loads the variable cache and the defaults over what it found, resolves the
// references, and asks every control for its condition (evaluating its expressions against the
// parsed forms), its options and its page's inconsistency checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/defaults/defaults.h"
#include "core/variables/var_cache_load.h"
#include "forms/ifr/ifr_check.h"
#include "forms/logic/condition_state.h"
#include "forms/logic/form_logic.h"
#include "forms/pages/page_walks.h"
#include "forms/parse/device_path_text.h"
#include "forms/parse/parse_manager.h"
#include "tests/core/engine_rig.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/fuzz/fuzz_firmware.h"

namespace {

using namespace vorn::engine;

constexpr efi::Guid kListGuid = {0x1A2B3C4F, 0x00F0, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
// A package's length is 24 bits.
constexpr size_t kLargestPackage = 0xFFFFFF;

std::vector<uint8_t> FormsPackage(vorn::Bytes ifr) {
  const uint32_t header =
      efi::PackageHeaderWord(uint32_t(sizeof(efi::HiiPackageHeader) + ifr.size()), efi::package_type::kForms);
  std::vector<uint8_t> package(sizeof header + ifr.size());
  std::memcpy(package.data(), &header, sizeof header);
  std::copy(ifr.begin(), ifr.end(), package.begin() + sizeof header);
  return package;
}

// No message box on the host: an inconsistency is only reported.
bool NoBox(std::u16string_view, std::u16string_view) { return false; }

void VisitControls() {
  for (uint32_t page = 0; page < Forms().PageCount(); ++page) {
    for (uint32_t i = 0; i < Forms().ControlCount(page); ++i) {
      const ControlRecord* control = Forms().Control(page, i);
      if (control == nullptr) continue;
      (void)ControlGetConditionState(*control);
      (void)IfrGetOptionList(*control);
      (void)IfrGetOptionValueSize(*control);
    }
    if (const PageRecord* record = Forms().Page(page)) (void)PageCheckInconsistent(*record);
  }
  (void)NoSubmitCheckAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size + sizeof(efi::HiiPackageHeader) > kLargestPackage) return 0;
  const std::vector<uint8_t> package = FormsPackage(vorn::Bytes(data, size));
  (void)IfrFormsPackageCheck(package);
  {
    rig::EngineRig rig(vorn::fuzz::EngineMachine());
    const auto list = vorn::testfw::PackageListBuilder(kListGuid)
                          .Package(package)
                          .Strings("en-US", {{1, u"Forms"}, {2, u"Main"}, {3, u"Question"}, {4, u"Help"}})
                          .Build();
    if (rig.machine.Hii().Add(list, nullptr)) {
      SetCheckMessageBox(NoBox);
      FormLogicInstall();
      if (HiiParseAll()) {
        (void)VarCacheLoad();
        (void)DefaultsLoad();
        RefTargetsResolveAll();
        VisitControls();
      }
      FormLogicRelease();
      HiiParseRelease();
      ResetDevicePathText();
    }
  }
  if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) std::abort();
  return 0;
}
