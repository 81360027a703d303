/*
 * Brings up a PPPoE link with a login taken from a UEFI variable, then fetches the update index
 * over it. The variable's bytes are split into name and password, given to the link, and used when
 * it connects. A bad login ends the run before a link exists; after that, both a failed and a
 * working connection pass through the same stop.
 */
#include "tests/firmware-images/netcheck/pppoe_check.h"

#include <optional>
#include <string_view>

#include "netupdate/client/client_protocols.h"
#include "netupdate/client/client_settings.h"
#include "netupdate/client/client_trace.h"
#include "netupdate/ppp/pppoe_config.h"
#include "netupdate/screens/network_link.h"
#include "platform/services/firmware.h"
#include "platform/services/variables.h"

namespace vorn::netcheck {
namespace {

constexpr char16_t kCheckVariable[] = u"VornPppoeCheck";

constexpr char kIndexPath[] = "/pub/VORN/mb/idx/AM4/private/TARNE-B100Q-L.idx";

// Only error statuses count as failure here, so a warning still lets the run go on.
bool Step(const char* what, efi::Status status) {
  net::Trace("vorn-pppcheck: %a %r\n", what, status);
  return !efi::IsError(status);
}

// Both parts are views into the variable's bytes, so they are good only while RunPppoeCheckIfAsked
// holds its buffer.
struct Login {
  std::string_view name, password;
};

// The login as the update screens would take it; nothing when a part does not fit.
std::optional<Login> LoginOf(Bytes value) {
  // The first NUL splits the value: "ab", NUL, "cd" gives name "ab" and password "cd". Later NULs
  // stay in the password, and a value with no NUL is refused.
  const std::string_view text(reinterpret_cast<const char*>(value.data()), value.size());
  const size_t split = text.find('\0');
  if (split == std::string_view::npos) return std::nullopt;
  const Login login{text.substr(0, split), text.substr(split + 1)};
  // A part must be shorter than the field, so one of exactly kLoginFieldSize bytes is refused.
  if (login.name.size() >= ppp::kLoginFieldSize || login.password.size() >= ppp::kLoginFieldSize) return std::nullopt;
  return login;
}

// What the update screens do with a PPPoE choice: the link, then the index over it.
void RunCheck(efi::Handle image, Bytes stored) {
  const auto login = LoginOf(stored);
  if (!Step("login read", login ? efi::status::kSuccess : efi::status::kInvalidParameter)) return;
  net::NetworkLink link(image);
  // The account has to be set before Connect, which dials with it.
  link.SetAccount(login->name, login->password);
  const net::LinkOutcome outcome = link.Connect(net::ConnectionKind::Pppoe, net::kUpdateServerA);
  Step("link", outcome.status);
  if (outcome.failure) {
    net::Trace("vorn-pppcheck: shown: Connection Failed.\n");
  } else if (Step("index fetched", link.Client().http->GET_Idx(link.Client().http, link.Http(),
                                                               net::kUpdateServerA.data(), kIndexPath))) {
    const net::IndexEntry& newest = link.Http()->Index().newest;
    net::Trace("vorn-pppcheck: newest: version %d of %d entries\n", newest.version, link.Http()->IndexCount());
  }
  // Reached whether or not the connection or the index fetch worked.
  link.Stop();
  net::Trace("vorn-pppcheck: stopped\n");
}

}  // namespace

void RunPppoeCheckIfAsked(efi::Handle image) {
  auto stored = fw::VariableReadAlloc(kCheckVariable, kPppoeCheckGuid);
  if (stored) RunCheck(image, stored->bytes());
}

}  // namespace vorn::netcheck
