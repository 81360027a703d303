#include "driver/pppoe_check.h"

#include <cstring>
#include <string_view>

#include "netupdate/client/client_protocols.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/ppp/pppoe_config.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"

namespace vorn::driver {
namespace {

constexpr char16_t kCheckVariable[] = u"VornPppoeCheck";

bool Step(const char* what, efi::Status status) {
  net::Trace("vorn-pppcheck: %a %r\n", what, status);
  return !efi::IsError(status);
}

struct Handles {
  uintptr_t count = 0;
  efi::Handle* buffer = nullptr;
  ~Handles() { fw::FreeAndNull(buffer); }
};

// The login as the update screens would fill it; false when a part does not fit.
bool FillLogin(Bytes value, ppp::PppoeConfig& config) {
  const std::string_view text(reinterpret_cast<const char*>(value.data()), value.size());
  const size_t split = text.find('\0');
  if (split == std::string_view::npos) return false;
  const std::string_view name = text.substr(0, split), password = text.substr(split + 1);
  if (name.size() >= ppp::kLoginFieldSize || password.size() >= ppp::kLoginFieldSize) return false;
  std::memcpy(config.loginName, name.data(), name.size());
  std::memcpy(config.loginPassword, password.data(), password.size());
  return true;
}

void Address(const char* what, const efi::Ipv4Address& a) {
  net::Trace("vorn-pppcheck: %a %d.%d.%d.%d\n", what, a.addr[0], a.addr[1], a.addr[2], a.addr[3]);
}

void RunCheck(efi::Handle image, Bytes login) {
  ppp::PppoeConfig config{};
  if (!Step("login read", FillLogin(login, config) ? efi::status::kSuccess : efi::status::kInvalidParameter)) return;
  auto client = net::InstallClient(image);
  if (!Step("client installed", client.status())) return;
  net::VornPppoeProtocol* pppoe = client->pppoe;
  Handles devices;
  if (!Step("MNP devices", pppoe->DeviceHandle(pppoe, &devices.count, &devices.buffer))) return;
  void* context = nullptr;
  bool ready = false;
  for (uintptr_t i = 0; i < devices.count && !ready; ++i)
    ready = Step("PPPoE init", pppoe->PPPOEInit(pppoe, devices.buffer[i], &context, &config));
  if (!ready) return;
  if (Step("discovery", pppoe->Discovery(pppoe, context))) {
    efi::Ipv4Address local{}, dns{};
    if (Step("session", pppoe->Session(pppoe, context, &local, &dns))) {
      Address("address", local);
      Address("DNS", dns);
    }
  }
  Step("stopped", pppoe->PPPOE_Stop(pppoe, context));
}

}  // namespace

void RunPppoeCheckIfAsked(efi::Handle image) {
  auto stored = fw::VariableReadAlloc(kCheckVariable, kPppoeCheckGuid);
  if (stored) RunCheck(image, stored->bytes());
}

}  // namespace vorn::driver
