#include "netupdate/client/http_response.h"

#include <gtest/gtest.h>

#include <string>

#include "netupdate/client/http_client.h"
#include "tests/firmware/machine.h"

namespace vorn::net {
namespace {

constexpr size_t kCap = 4096;

Bytes Of(std::string_view text) { return AsBytes(text.data(), text.size()); }
std::string BodyText(const HttpResponseReader& reader) {
  return std::string(reinterpret_cast<const char*>(reader.Body().data()), reader.Body().size());
}

// Feeds the stream in pieces of `step` bytes; then the close, when asked.
Result<void> FeedInSteps(HttpResponseReader& reader, std::string_view stream, size_t step, bool close) {
  for (size_t at = 0; at < stream.size() && !reader.Complete(); at += step)
    TRY(reader.Feed(Of(stream.substr(at, step))));
  if (close) return reader.FeedClose();
  return Ok();
}

class HttpResponseTest : public ::testing::Test {
 protected:
  testfw::Machine machine;
};

TEST_F(HttpResponseTest, ReadsTheBodyWhateverTheFramingAndWhereverTheSegmentsSplit) {
  const std::string body = "<version>\t4100\r\n";
  struct Case {
    const char* what;
    std::string stream;
    bool close;
  };
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n" + body, false},
      {"lower-case name, no blank", "HTTP/1.1 200 OK\r\ncontent-length:16\r\n\r\n" + body, false},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<vers\r\nb;x=1\r\nion>\t4100\r\n\r\n0\r\nX: "
       "y\r\n\r\n",
       false},
      {"chunked beside a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + body + "\r\n0\r\n\r\n",
       false},
      {"until the close", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + body, true},
  };
  for (const Case& c : cases) {
    for (size_t step : {size_t(1), size_t(7), c.stream.size()}) {
      HttpResponseReader reader(kCap);
      ASSERT_TRUE(FeedInSteps(reader, c.stream, step, c.close)) << c.what << " step " << step;
      EXPECT_TRUE(reader.Complete()) << c.what;
      EXPECT_EQ(BodyText(reader), body) << c.what << " step " << step;
    }
  }
}

TEST_F(HttpResponseTest, KeepsOnlyTheDeclaredLengthAndAnEmptyBodyCompletesAtOnce) {
  HttpResponseReader reader(kCap);
  ASSERT_TRUE(reader.Feed(Of("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA")));
  EXPECT_TRUE(reader.Complete());
  EXPECT_EQ(BodyText(reader), "abcd");
  EXPECT_EQ(reader.DeclaredLength(), 4u);

  HttpResponseReader empty(kCap);
  ASSERT_TRUE(empty.Feed(Of("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")));
  EXPECT_TRUE(empty.Complete());
  EXPECT_EQ(empty.Received(), 0u);
}

TEST_F(HttpResponseTest, RefusesBadStatusHeadersAndLengthsWithTheirReason) {
  const std::string bigHeader = "HTTP/1.1 200 OK\r\nX: " + std::string(kHttpHeaderLimit, 'a') + "\r\n\r\n";
  struct Case {
    const char* what;
    std::string stream;
    bool close;
    Status expected;
  };
  const Case cases[] = {
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", false, status::kNotFound},
      {"not HTTP", "SSH-2.0-x\r\n\r\n", false, status::kProtocolError},
      {"bad code", "HTTP/1.1 2x0 OK\r\n\r\n", false, status::kProtocolError},
      {"header beyond the bound", bigHeader, false, status::kBadBufferSize},
      {"length beyond the cap", "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n", false, status::kBadBufferSize},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\n", false, status::kProtocolError},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n", false,
       status::kProtocolError},
      {"folded field", "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\r\n", false, status::kProtocolError},
      {"gzip body", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 1\r\n\r\nx", false,
       status::kUnsupported},
      {"length lies: cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", true, status::kAborted},
      {"header cut short", "HTTP/1.1 200 OK\r\nContent-Le", true, status::kAborted},
      {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", true, status::kAborted},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
       status::kProtocolError},
      {"chunks beyond the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n", false,
       status::kProtocolError},
      {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false,
       status::kProtocolError},
  };
  for (const Case& c : cases) {
    HttpResponseReader reader(kCap);
    const auto result = FeedInSteps(reader, c.stream, 5, c.close);
    EXPECT_EQ(result.status(), c.expected) << c.what;
    EXPECT_FALSE(reader.Complete()) << c.what;
  }
}

TEST_F(HttpResponseTest, ABodyOfUnknownSizeStopsAtTheCap) {
  HttpResponseReader reader(8);
  ASSERT_TRUE(reader.Feed(Of("HTTP/1.1 200 OK\r\n\r\n12345678")));
  EXPECT_EQ(reader.Feed(Of("9")).status(), status::kBadBufferSize);
}

TEST_F(HttpResponseTest, ABodyThatCannotBeAllocatedFailsCleanly) {
  HttpResponseReader reader(kCap);
  machine.FailAllocation(1);
  EXPECT_EQ(reader.Feed(Of("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")).status(), status::kOutOfResources);
}

TEST(HttpRequest, AsksForTheUnencodedFileAndRefusesTextThatWouldShapeTheRequest) {
  const auto request = BuildGetRequest("update-a.vorn.test", "/pub/x.idx");
  ASSERT_TRUE(request);
  EXPECT_EQ(*request,
            "GET /pub/x.idx HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: identity\r\nHost: update-a.vorn.test\r\n"
            "Connection: Keep-Alive\r\n\r\n");
  const std::string longPath = "/" + std::string(kRequestPathLimit, 'a');
  for (auto [host, path] : {std::pair<std::string_view, std::string_view>{"h.test", "/a b"},
                            {"h.test", "/a\r\nX-Evil: 1"},
                            {"h.test\r\nX: y", "/a"},
                            {"", "/a"},
                            {"h.test", ""},
                            {"h.test", "relative"},
                            {"h.test", longPath}}) {
    EXPECT_FALSE(BuildGetRequest(host, path)) << path;
  }
}

}  // namespace
}  // namespace vorn::net
