#include "netupdate/client/http_response.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/services/memory.h"

namespace vorn::net {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kVersionPrefix = "HTTP/1.";
// A body of unknown size starts with this much room and doubles, up to the cap.
constexpr size_t kFirstRoom = 64 * 1024;
constexpr int kHexBase = 16;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<uint64_t> Decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  constexpr uint64_t kLimit = uint64_t(1) << 52;  // far beyond any cap, far below overflow
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
    if (value > kLimit) return std::nullopt;
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The last coding of a Transfer-Encoding list.
std::string_view LastCoding(std::string_view value) {
  const size_t comma = value.rfind(',');
  return Trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
}

}  // namespace

Result<void> HttpResponseReader::Failed(Status why) {
  state_ = State::Failed;
  return Fail(why);
}

Result<void> HttpResponseReader::Feed(Bytes segment) {
  while (!segment.empty()) {
    switch (state_) {
      case State::Done:
      case State::Failed: return state_ == State::Done ? Ok() : Fail(status::kProtocolError);
      case State::Header: TRY(FeedHeader(segment)); break;
      case State::Body: TRY(FeedBody(segment)); break;
      default: TRY(FeedChunked(segment)); break;
    }
  }
  return Ok();
}

Result<void> HttpResponseReader::FeedClose() {
  if (state_ == State::Done) return Ok();
  if (state_ == State::Body && framing_ == Framing::UntilClose) {
    state_ = State::Done;
    return Ok();
  }
  // Cut short: a header, a length or a chunk that never ended.
  return Failed(state_ == State::Failed ? status::kProtocolError : status::kAborted);
}

Result<void> HttpResponseReader::FeedHeader(Bytes& segment) {
  // Search from a little before the new bytes, so that a blank line split between segments counts.
  const size_t searchFrom = headerSize_ >= kHeaderEnd.size() ? headerSize_ - (kHeaderEnd.size() - 1) : 0;
  const size_t room = header_.size() - headerSize_;
  const size_t copied = std::min(room, segment.size());
  std::memcpy(header_.data() + headerSize_, segment.data(), copied);
  headerSize_ += copied;
  const std::string_view text(header_.data(), headerSize_);
  const size_t end = text.find(kHeaderEnd, searchFrom);
  if (end == std::string_view::npos) {
    if (headerSize_ == header_.size()) return Failed(status::kBadBufferSize);
    segment = segment.subspan(copied);
    return Ok();
  }
  const size_t headerLength = end + kHeaderEnd.size();
  // What followed the blank line in this segment is body.
  const size_t usedOfSegment = copied - (headerSize_ - headerLength);
  segment = segment.subspan(usedOfSegment);
  TRY(ParseHeader(text.substr(0, end)));
  if (framing_ == Framing::Chunked) {
    state_ = State::ChunkSize;
  } else if (framing_ == Framing::Length) {
    TRY(Reserve(size_t(*contentLength_)));
    state_ = *contentLength_ == 0 ? State::Done : State::Body;
  } else {
    state_ = State::Body;
  }
  return Ok();
}

Result<void> HttpResponseReader::ParseHeader(std::string_view header) {
  size_t lineEnd = header.find(kLineEnd);
  const std::string_view statusLine = header.substr(0, lineEnd);
  // "HTTP/1.x NNN reason"
  constexpr size_t kCodeAt = kVersionPrefix.size() + 2;
  constexpr size_t kCodeDigits = 3;
  if (statusLine.size() < kCodeAt + kCodeDigits || statusLine.substr(0, kVersionPrefix.size()) != kVersionPrefix ||
      statusLine[kCodeAt - 1] != ' ')
    return Failed(status::kProtocolError);
  const auto code = Decimal(statusLine.substr(kCodeAt, kCodeDigits));
  if (!code || (statusLine.size() > kCodeAt + kCodeDigits && statusLine[kCodeAt + kCodeDigits] != ' '))
    return Failed(status::kProtocolError);
  statusCode_ = uint16_t(*code);

  bool chunked = false;
  while (lineEnd != std::string_view::npos) {
    header.remove_prefix(lineEnd + kLineEnd.size());
    lineEnd = header.find(kLineEnd);
    const std::string_view line = header.substr(0, lineEnd);
    const size_t colon = line.find(':');
    // A field without a name, or a continuation line, is not a header we can trust.
    if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t')
      return Failed(status::kProtocolError);
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    if (name.back() == ' ' || name.back() == '\t') return Failed(status::kProtocolError);
    if (SameName(name, "Content-Length")) {
      const auto length = Decimal(value);
      if (!length || (contentLength_ && *contentLength_ != *length)) return Failed(status::kProtocolError);
      contentLength_ = length;
    } else if (SameName(name, "Transfer-Encoding")) {
      if (!SameName(LastCoding(value), "chunked")) return Failed(status::kUnsupported);
      chunked = true;
    } else if (SameName(name, "Content-Encoding")) {
      // Nothing here undoes a content coding, and the request asked for none.
      if (!SameName(value, "identity")) return Failed(status::kUnsupported);
    } else if (SameName(name, "Connection")) {
      serverCloses_ = SameName(value, "close");
    }
  }
  if (statusCode_ != kHttpOk) return Failed(status::kNotFound);
  if (chunked) {
    // A length beside chunks is ignored, as HTTP/1.1 says.
    contentLength_.reset();
    framing_ = Framing::Chunked;
  } else if (contentLength_) {
    if (*contentLength_ > cap_) return Failed(status::kBadBufferSize);
    framing_ = Framing::Length;
  }
  return Ok();
}

Result<void> HttpResponseReader::FeedBody(Bytes& segment) {
  size_t take = segment.size();
  if (framing_ == Framing::Length) take = std::min<uint64_t>(take, *contentLength_ - size_);
  TRY(Append(segment.first(take)));
  segment = segment.subspan(take);
  if (framing_ == Framing::Length && size_ == *contentLength_) state_ = State::Done;
  return Ok();
}

Result<bool> HttpResponseReader::ReadLine(Bytes& segment) {
  while (!segment.empty()) {
    const char c = char(segment[0]);
    segment = segment.subspan(1);
    if (c == '\n') {
      if (lineSize_ == 0 || line_[lineSize_ - 1] != '\r') return Fail(Failed(status::kProtocolError).status());
      --lineSize_;
      return true;
    }
    if (lineSize_ == line_.size()) return Fail(Failed(status::kBadBufferSize).status());
    line_[lineSize_++] = c;
  }
  return false;
}

Result<void> HttpResponseReader::FeedChunked(Bytes& segment) {
  switch (state_) {
    case State::ChunkSize: {
      if (!TRY(ReadLine(segment))) return Ok();
      std::string_view line(line_.data(), lineSize_);
      lineSize_ = 0;
      line = Trim(line.substr(0, line.find(';')));
      if (line.empty()) return Failed(status::kProtocolError);
      uint64_t size = 0;
      for (char c : line) {
        const int digit = HexDigit(c);
        if (digit < 0 || size > cap_) return Failed(status::kProtocolError);
        size = size * kHexBase + uint64_t(digit);
      }
      if (size > cap_ - size_) return Failed(status::kBadBufferSize);
      chunkLeft_ = size;
      state_ = size == 0 ? State::Trailer : State::ChunkData;
      return Ok();
    }
    case State::ChunkData: {
      const size_t take = size_t(std::min<uint64_t>(segment.size(), chunkLeft_));
      TRY(Append(segment.first(take)));
      segment = segment.subspan(take);
      chunkLeft_ -= take;
      if (chunkLeft_ == 0) state_ = State::ChunkDataEnd;
      return Ok();
    }
    case State::ChunkDataEnd: {
      if (!TRY(ReadLine(segment))) return Ok();
      if (lineSize_ != 0) return Failed(status::kProtocolError);
      state_ = State::ChunkSize;
      return Ok();
    }
    case State::Trailer: {
      if (!TRY(ReadLine(segment))) return Ok();
      const bool blank = lineSize_ == 0;
      lineSize_ = 0;
      if (blank) state_ = State::Done;
      return Ok();
    }
    default: return Failed(status::kProtocolError);
  }
}

Result<void> HttpResponseReader::Reserve(size_t needed) {
  if (needed > cap_) return Failed(status::kBadBufferSize);
  if (needed <= capacity_ && body_ != nullptr) return Ok();
  // An empty body still gets a block, so that callers always hold one.
  auto grown = fw::PoolRealloc(body_, size_, std::max<size_t>(needed, 1));
  if (!grown) return Failed(status::kOutOfResources);
  body_ = std::move(*grown);
  capacity_ = std::max<size_t>(needed, 1);
  return Ok();
}

Result<void> HttpResponseReader::Append(Bytes data) {
  if (data.empty()) return Ok();
  if (data.size() > cap_ - size_) return Failed(status::kBadBufferSize);
  if (size_ + data.size() > capacity_ || body_ == nullptr) {
    // Only bodies of unknown size grow: a declared length was reserved whole.
    size_t room = std::max(capacity_, kFirstRoom);
    while (room < size_ + data.size()) room *= 2;
    TRY(Reserve(std::min(room, cap_)));
  }
  std::memcpy(body_.get() + size_, data.data(), data.size());
  size_ += data.size();
  return Ok();
}

}  // namespace vorn::net
