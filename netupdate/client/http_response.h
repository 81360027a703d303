// An HTTP/1.1 response read segment by segment as TCP delivers it: the header within a bound,
// then a body framed by Content-Length, by chunks, or by the server closing the connection. The
// body lives in one pool block that never grows past the caller's cap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/bytes.h"
#include "platform/services/firmware.h"

namespace vorn::net {

// The header (status line, fields and the blank line) must fit in this many bytes.
inline constexpr size_t kHttpHeaderLimit = 8192;
inline constexpr uint16_t kHttpOk = 200;

class HttpResponseReader {
 public:
  explicit HttpResponseReader(size_t bodyCap) : cap_(bodyCap) {}
  HttpResponseReader(const HttpResponseReader&) = delete;
  HttpResponseReader& operator=(const HttpResponseReader&) = delete;

  // One segment of the stream. Fails with EFI_PROTOCOL_ERROR for a malformed response,
  // EFI_NOT_FOUND for a status other than 200, EFI_BAD_BUFFER_SIZE for a header or body beyond its
  // bound and EFI_OUT_OF_RESOURCES when the body cannot be allocated. After a failure or once the
  // response is complete, further bytes are ignored.
  Result<void> Feed(Bytes segment);
  // The server closed the connection: completes a body that runs to the close, fails otherwise.
  Result<void> FeedClose();

  bool Complete() const { return state_ == State::Done; }
  bool HeaderSeen() const { return state_ != State::Header; }
  uint16_t StatusCode() const { return statusCode_; }
  // What is known of the size: the Content-Length, or nothing for other framings.
  std::optional<uint64_t> DeclaredLength() const { return contentLength_; }
  uint64_t Received() const { return size_; }
  // Whether the server said it will close the connection after this response.
  bool ServerCloses() const { return serverCloses_; }

  Bytes Body() const { return Bytes(body_.get(), size_); }
  // Hands the body over; the reader keeps nothing.
  fw::PoolPtr<uint8_t> TakeBody() {
    size_ = 0;
    capacity_ = 0;
    return std::move(body_);
  }

 private:
  enum class State { Header, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailer, Done, Failed };
  enum class Framing { Length, Chunked, UntilClose };

  Result<void> FeedHeader(Bytes& segment);
  Result<void> ParseHeader(std::string_view header);
  Result<void> FeedBody(Bytes& segment);
  Result<void> FeedChunked(Bytes& segment);
  Result<void> Append(Bytes data);
  Result<void> Reserve(size_t needed);
  Result<void> Failed(Status why);
  // Reads one line of chunk framing into line_; true once its line feed came.
  Result<bool> ReadLine(Bytes& segment);

  State state_ = State::Header;
  Framing framing_ = Framing::UntilClose;
  size_t cap_;
  std::array<char, kHttpHeaderLimit> header_{};
  size_t headerSize_ = 0;
  uint16_t statusCode_ = 0;
  std::optional<uint64_t> contentLength_;
  bool serverCloses_ = false;
  fw::PoolPtr<uint8_t> body_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  uint64_t chunkLeft_ = 0;
  std::array<char, 80> line_{};
  size_t lineSize_ = 0;
};

}  // namespace vorn::net
