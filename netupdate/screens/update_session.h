// The internet update page's logic without its drawing: which group it shows, the tile choice
// (a tile pressed twice, or a tile and "Next"), the typed account and addresses, the link and the
// index check, and the result each way of ending shows. The page binds its fields and buttons to
// these operations and shows what they return.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "netupdate/screens/network_link.h"
#include "netupdate/screens/update_check.h"
#include "netupdate/screens/update_flow.h"

namespace vorn::net {

enum class NetGroup : uint8_t { Choice, Pppoe, FixedIp, Offer, Result };

// What the page is to show after an operation.
struct NetView {
  NetGroup group = NetGroup::Choice;
  std::optional<StopMessage> result;  // the result group's texts
};

class NetUpdateSession {
 public:
  static constexpr size_t kOctets = 16;  // IP address, subnet mask, gateway, DNS server

  explicit NetUpdateSession(efi::Handle image) : link_(image) {}

  // The page opens: on the choice group with an empty account, or, while a link from an earlier
  // visit is up, straight into the index check.
  NetView Open();
  // A tile: the first press (or the focus) highlights it, a second press on the same tile confirms
  // it. The choice group shows with the focus, and so the highlight, on the DHCP tile.
  NetView PressTile(ConnectionKind tile);
  // "Next" confirms the highlighted tile; nothing highlighted does nothing.
  NetView Next();
  NetView Back();
  // "OK" of the PPPoE and fixed-IP groups.
  NetView ConnectTyped();
  // The result group's "OK", "Cancel" and the end of the download leave for the utility page.
  NetView Leave();

  // The account's fields commit their text, each character as its low byte; false for one the
  // link cannot take (more than 40 characters, or a control character), which is then not kept.
  bool CommitAccountName(std::u16string_view text);
  bool CommitAccountPassword(std::u16string_view text);
  // An octet field commits; a value above its limit is stored as the limit.
  void CommitOctet(size_t index, uint32_t value);
  uint8_t Octet(size_t index) const { return octets_.at(index); }

  ConnectionKind Highlighted() const { return highlighted_; }
  const std::optional<UpdateOffer>& Offer() const { return offer_; }
  UpdateServer Server() const { return server_; }
  NetworkLink& Link() { return link_; }
  // Shows a result; stopping the link as the end requires.
  NetView Stop(UpdateStop stop);

 private:
  NetView Confirm(ConnectionKind kind);
  NetView BringUp(ConnectionKind kind);
  NetView CheckIndexNow();
  FixedAddresses TypedAddresses() const;

  NetworkLink link_;
  UpdateServer server_ = UpdateServer::A;
  ConnectionKind highlighted_ = ConnectionKind::None;
  NetGroup group_ = NetGroup::Choice;
  std::string accountName_, accountPassword_;
  bool nameValid_ = true, passwordValid_ = true;
  std::array<uint8_t, kOctets> octets_{};  // kept between openings
  std::optional<UpdateOffer> offer_;
};

}  // namespace vorn::net
