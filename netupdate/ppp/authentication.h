// Proving our identity to the peer once LCP is open: PAP sends the login and password and resends
// them until answered; CHAP answers each challenge with MD5 of identifier, secret and challenge.
// Neither ever traces the credentials.
#pragma once

#include <string>

#include "netupdate/ppp/control_protocol.h"

namespace vorn::ppp {

// The longest login name and password the link accepts.
inline constexpr size_t kMaxCredential = 40;

struct Credentials {
  std::string name;
  std::string password;
};

// Refuses values longer than kMaxCredential.
Result<Credentials> MakeCredentials(std::string_view name, std::string_view password);

enum class AuthOutcome : uint8_t { Pending, Success, Failure };

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  virtual void Start(Ticks now) = 0;
  virtual void Receive(const ControlPacket& packet, Ticks now) = 0;
  virtual void Tick(Ticks now) = 0;
  AuthOutcome Outcome() const { return outcome_; }

 protected:
  void Finish(AuthOutcome outcome) { outcome_ = outcome; }

 private:
  AuthOutcome outcome_ = AuthOutcome::Pending;
};

class PapClient final : public Authenticator {
 public:
  PapClient(PacketSink& sink, IdentifierSource& ids, const Credentials& credentials);
  void Start(Ticks now) override;
  void Receive(const ControlPacket& packet, Ticks now) override;
  void Tick(Ticks now) override;

 private:
  void SendRequest();

  PacketSink& sink_;
  IdentifierSource& ids_;
  const Credentials& credentials_;
  uint8_t requestId_ = 0;
  RetryTimer retry_;
};

// The peer retransmits its challenges; our bound is the time it may take to send one.
class ChapClient final : public Authenticator {
 public:
  ChapClient(PacketSink& sink, const Credentials& credentials);
  void Start(Ticks now) override;
  void Receive(const ControlPacket& packet, Ticks now) override;
  void Tick(Ticks now) override;

 private:
  void Answer(const ControlPacket& challenge);

  PacketSink& sink_;
  const Credentials& credentials_;
  Ticks giveUpAt_ = 0;
  bool answered_ = false;
  uint8_t answeredId_ = 0;
};

// The CHAP Response value: MD5 of the identifier, the secret and the challenge.
Frame ChapResponseValue(uint8_t identifier, std::string_view secret, Bytes challenge);

}  // namespace vorn::ppp
