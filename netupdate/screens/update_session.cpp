#include "netupdate/screens/update_session.h"

#include <algorithm>

#include "netupdate/ppp/pppoe_config.h"

namespace vorn::net {
namespace {

constexpr size_t kAccountLimit = ppp::kLoginFieldSize - 1;
constexpr size_t kOctetsPerAddress = 4;
constexpr size_t kSubnetMaskAddress = 1;
// The first octet of a unicast address stays below the multicast range.
constexpr uint8_t kFirstOctetLimit = 223;
constexpr uint8_t kOctetLimit = 255;

// A C0 or C1 control character, or DEL, read as Latin-1.
bool IsControl(uint8_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The link carries each character's low byte, so Latin-1 letters pass as themselves. Refused: a
// value the login field cannot hold, and control characters, also where a wider character's low
// byte would become one (U+0100 would end the text early).
std::optional<std::string> AccountText(std::u16string_view text) {
  if (text.size() > kAccountLimit) return std::nullopt;
  std::string out;
  for (char16_t c : text) {
    const auto low = uint8_t(c & 0xFF);
    if (IsControl(low)) return std::nullopt;
    out.push_back(char(low));
  }
  return out;
}

efi::Ipv4Address AddressAt(const std::array<uint8_t, NetUpdateSession::kOctets>& octets, size_t address) {
  efi::Ipv4Address out{};
  std::copy_n(octets.begin() + address * kOctetsPerAddress, kOctetsPerAddress, out.addr);
  return out;
}

}  // namespace

NetView NetUpdateSession::Open() {
  server_ = SelectedUpdateServer();
  accountName_.clear();
  accountPassword_.clear();
  nameValid_ = passwordValid_ = true;
  highlighted_ = ConnectionKind::None;
  group_ = NetGroup::Choice;
  offer_.reset();
  if (link_.Up()) return CheckIndexNow();
  // The page opens focused on the DHCP tile, and focusing a tile is its first press.
  highlighted_ = ConnectionKind::Dhcp;
  return {.group = group_};
}

NetView NetUpdateSession::PressTile(ConnectionKind tile) {
  if (tile == highlighted_) return Confirm(tile);
  highlighted_ = tile;
  return {.group = group_};
}

NetView NetUpdateSession::Next() {
  if (highlighted_ == ConnectionKind::None) return {.group = group_};
  return Confirm(highlighted_);
}

NetView NetUpdateSession::Back() {
  group_ = NetGroup::Choice;
  highlighted_ = ConnectionKind::Dhcp;  // as when the page opens
  return {.group = group_};
}

NetView NetUpdateSession::Leave() {
  group_ = NetGroup::Choice;
  highlighted_ = ConnectionKind::None;
  return {.group = group_};
}

NetView NetUpdateSession::Confirm(ConnectionKind kind) {
  highlighted_ = ConnectionKind::None;
  switch (kind) {
    case ConnectionKind::Dhcp: return BringUp(kind);
    case ConnectionKind::Pppoe: group_ = NetGroup::Pppoe; break;
    case ConnectionKind::FixedIp: group_ = NetGroup::FixedIp; break;
    case ConnectionKind::None: break;
  }
  return {.group = group_};
}

NetView NetUpdateSession::ConnectTyped() {
  if (group_ == NetGroup::Pppoe) {
    if (!nameValid_ || !passwordValid_) return Stop(UpdateStop::NoLink);
    link_.SetAccount(accountName_, accountPassword_);
    return BringUp(ConnectionKind::Pppoe);
  }
  if (group_ == NetGroup::FixedIp) {
    link_.SetFixedAddresses(TypedAddresses());
    return BringUp(ConnectionKind::FixedIp);
  }
  return {.group = group_};
}

NetView NetUpdateSession::BringUp(ConnectionKind kind) {
  const LinkOutcome outcome = link_.Connect(kind, UpdateServerHost(server_));
  if (outcome.failure)
    return Stop(*outcome.failure == LinkFailure::BeforeLink ? UpdateStop::NoLink : UpdateStop::LinkFailed);
  // The fixed addresses' devices could not be counted: the page stays as it is.
  if (efi::IsError(outcome.status)) return {.group = group_};
  return CheckIndexNow();
}

NetView NetUpdateSession::CheckIndexNow() {
  auto checked = CheckIndex(link_, server_);
  if (auto* stop = std::get_if<UpdateStop>(&checked)) return Stop(*stop);
  offer_ = std::move(std::get<UpdateOffer>(checked));
  group_ = NetGroup::Offer;
  return {.group = group_};
}

NetView NetUpdateSession::Stop(UpdateStop stop) {
  const StopMessage message = StopMessageOf(stop);
  if (message.takesLinkDown) link_.Stop();
  highlighted_ = ConnectionKind::None;
  group_ = NetGroup::Result;
  return {.group = group_, .result = message};
}

bool NetUpdateSession::CommitAccountName(std::u16string_view text) {
  auto value = AccountText(text);
  accountName_ = value.value_or("");
  nameValid_ = value.has_value();
  return nameValid_;
}

bool NetUpdateSession::CommitAccountPassword(std::u16string_view text) {
  auto value = AccountText(text);
  accountPassword_ = value.value_or("");
  passwordValid_ = value.has_value();
  return passwordValid_;
}

void NetUpdateSession::CommitOctet(size_t index, uint32_t value) {
  if (index >= kOctets) return;
  const bool first = index % kOctetsPerAddress == 0;
  const bool mask = index / kOctetsPerAddress == kSubnetMaskAddress;
  const uint8_t limit = first && !mask ? kFirstOctetLimit : kOctetLimit;
  octets_[index] = uint8_t(std::min<uint32_t>(value, limit));
}

FixedAddresses NetUpdateSession::TypedAddresses() const {
  return {.station = AddressAt(octets_, 0),
          .subnetMask = AddressAt(octets_, 1),
          .gateway = AddressAt(octets_, 2),
          .dnsServer = AddressAt(octets_, 3)};
}

}  // namespace vorn::net
