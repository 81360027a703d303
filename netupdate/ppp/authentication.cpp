#include "netupdate/ppp/authentication.h"

#include "netupdate/client/client_trace.h"
#include "netupdate/ppp/md5.h"

namespace vorn::ppp {
namespace {

namespace pap {
constexpr uint8_t kAuthenticateRequest = 1;
constexpr uint8_t kAuthenticateAck = 2;
constexpr uint8_t kAuthenticateNak = 3;
}  // namespace pap

namespace chap {
constexpr uint8_t kChallenge = 1;
constexpr uint8_t kResponse = 2;
constexpr uint8_t kSuccess = 3;
constexpr uint8_t kFailure = 4;
}  // namespace chap

constexpr size_t kMd5Size = 16;

Bytes AsBytes(std::string_view text) { return Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

}  // namespace

Result<Credentials> MakeCredentials(std::string_view name, std::string_view password) {
  if (name.size() > kMaxCredential || password.size() > kMaxCredential) return Fail(efi::status::kInvalidParameter);
  return Credentials{std::string(name), std::string(password)};
}

PapClient::PapClient(PacketSink& sink, IdentifierSource& ids, const Credentials& credentials)
    : sink_(sink), ids_(ids), credentials_(credentials) {}

void PapClient::SendRequest() {
  net::Trace("PAP Send Authentication\n");
  Frame data;
  data.push_back(uint8_t(credentials_.name.size()));
  PutBytes(data, AsBytes(credentials_.name));
  data.push_back(uint8_t(credentials_.password.size()));
  PutBytes(data, AsBytes(credentials_.password));
  sink_.SendPpp(protocol::kPap, BuildControlPacket(pap::kAuthenticateRequest, requestId_, data));
}

void PapClient::Start(Ticks now) {
  requestId_ = ids_.Next();
  SendRequest();
  retry_.Start(now);
}

void PapClient::Receive(const ControlPacket& packet, Ticks) {
  net::Trace("PPP_PAP_Interpret\n");
  if (Outcome() != AuthOutcome::Pending || packet.identifier != requestId_) return;
  if (packet.code == pap::kAuthenticateAck) {
    net::Trace("Authentication Success\n");
    retry_.Stop();
    Finish(AuthOutcome::Success);
  } else if (packet.code == pap::kAuthenticateNak) {
    net::Trace("PAP_FAIL\n");
    retry_.Stop();
    Finish(AuthOutcome::Failure);
  }
}

void PapClient::Tick(Ticks now) {
  if (!retry_.Due(now)) return;
  if (retry_.Resend(now)) {
    SendRequest();
  } else {
    net::Trace("PAP no answer\n");
    Finish(AuthOutcome::Failure);
  }
}

ChapClient::ChapClient(PacketSink& sink, const Credentials& credentials) : sink_(sink), credentials_(credentials) {}

void ChapClient::Start(Ticks now) { giveUpAt_ = now + kRestartInterval * kMaxConfigureTries; }

Frame ChapResponseValue(uint8_t identifier, std::string_view secret, Bytes challenge) {
  Md5 md5;
  md5.Update(Bytes(&identifier, 1));
  md5.Update(AsBytes(secret));
  md5.Update(challenge);
  const Md5Digest digest = md5.Finish();
  return Frame(digest.begin(), digest.end());
}

void ChapClient::Answer(const ControlPacket& challenge) {
  ByteReader in(challenge.data);
  const auto valueSize = in.U8();
  const auto value = valueSize.ok() ? in.Take(*valueSize) : Result<Bytes>(Fail(efi::status::kProtocolError));
  if (!value.ok()) {
    net::Trace("CHAP Challenge malformed, dropped\n");
    return;
  }
  Frame data;
  data.push_back(uint8_t(kMd5Size));
  PutBytes(data, ChapResponseValue(challenge.identifier, credentials_.password, *value));
  PutBytes(data, AsBytes(credentials_.name));
  sink_.SendPpp(protocol::kChap, BuildControlPacket(chap::kResponse, challenge.identifier, data));
  answered_ = true;
  answeredId_ = challenge.identifier;
}

void ChapClient::Receive(const ControlPacket& packet, Ticks) {
  net::Trace("PPP_CHAP_Interpret\n");
  // Challenges are answered for as long as the link is open; the verdict on the first one counts.
  const bool awaited = Outcome() == AuthOutcome::Pending && answered_ && packet.identifier == answeredId_;
  switch (packet.code) {
    case chap::kChallenge: Answer(packet); return;
    case chap::kSuccess:
      if (awaited) {
        net::Trace("Authentication Success\n");
        Finish(AuthOutcome::Success);
      }
      return;
    case chap::kFailure:
      if (awaited) {
        net::Trace("CHAP_FAIL\n");
        Finish(AuthOutcome::Failure);
      }
      return;
    default: return;
  }
}

void ChapClient::Tick(Ticks now) {
  if (Outcome() == AuthOutcome::Pending && now >= giveUpAt_) {
    net::Trace("CHAP no answer\n");
    Finish(AuthOutcome::Failure);
  }
}

}  // namespace vorn::ppp
