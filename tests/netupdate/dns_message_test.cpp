#include "netupdate/client/dns_message.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::net {
namespace {

constexpr uint16_t kId = 0xBEEF;
using Packet = std::vector<uint8_t>;

DnsQuery Query(std::string_view name = "update-a.vorn.test") { return DnsQuery::Build(name, kId).value(); }

void Append16(Packet& p, uint16_t v) {
  p.push_back(uint8_t(v >> 8));
  p.push_back(uint8_t(v));
}

struct Record {
  uint16_t type = 1;
  uint16_t klass = 1;
  Packet data = {192, 0, 2, 80};
  bool pointerName = true;
};

// A response to the query: its header with the given flags and answer count, the question echoed,
// then the records.
Packet Response(const DnsQuery& query, std::vector<Record> records, uint8_t flags0 = 0x81, uint8_t flags1 = 0x80,
                int answerCount = -1) {
  Packet p(query.bytes().begin(), query.bytes().end());
  p[2] = flags0;
  p[3] = flags1;
  const uint16_t count = answerCount < 0 ? uint16_t(records.size()) : uint16_t(answerCount);
  p[6] = uint8_t(count >> 8);
  p[7] = uint8_t(count);
  for (const Record& r : records) {
    if (r.pointerName) {
      Append16(p, 0xC00C);
    } else {
      p.insert(p.end(), {3, 'w', 'w', 'w', 0});
    }
    Append16(p, r.type);
    Append16(p, r.klass);
    p.insert(p.end(), {0, 0, 0x0E, 0x10});
    Append16(p, uint16_t(r.data.size()));
    p.insert(p.end(), r.data.begin(), r.data.end());
  }
  return p;
}

TEST(DnsQuery, EncodesTheNameAsLabelsWithAQuestionForAnAddress) {
  const DnsQuery query = Query("a.bc.test");
  const Packet expected = {0xBE, 0xEF, 0x01, 0x00, 0,   1,   0,   0,   0, 0, 0, 0, 1, 'a',
                           2,    'b',  'c',  4,    't', 'e', 's', 't', 0, 0, 1, 0, 1};
  EXPECT_EQ(Packet(query.bytes().begin(), query.bytes().end()), expected);
}

TEST(DnsQuery, RefusesNamesBeyondTheLimitsOrWithEmptyLabels) {
  const std::string longLabel(kDnsLabelLimit + 1, 'x');
  std::string longName;
  for (int i = 0; i < 8; ++i) longName += std::string(20, 'y') + ".";
  longName += "test";
  for (std::string_view name : {std::string_view(""), std::string_view("a..test"), std::string_view(".test"),
                                std::string_view("test."), std::string_view(longLabel), std::string_view(longName),
                                std::string_view("bad name.test"), std::string_view("a\r\n.test")}) {
    EXPECT_EQ(DnsQuery::Build(name, kId).status(), status::kInvalidParameter) << name;
  }
  EXPECT_TRUE(DnsQuery::Build(std::string(kDnsLabelLimit, 'x') + ".test", kId));
}

TEST(DnsResponse, TakesTheFirstAddressRecordAndRejectsWhatDoesNotAnswerTheQuery) {
  const DnsQuery query = Query();
  const Record cname = {.type = 5, .data = {3, 'c', 'd', 'n', 0xC0, 0x0C}};
  const Record caa = {.type = 257, .data = {10, 0, 2, 99}};  // low byte 1, yet no address
  const Record wide = {.data = Packet(0x80, 7)};             // an A record of the wrong size
  struct Case {
    const char* what;
    Packet response;
    bool accepted;
    DnsRejection why;
  };
  Packet otherId = Response(query, {Record{}});
  otherId[1] ^= 1;
  Packet otherName = Response(query, {Record{}});
  otherName[14] = 'X';
  Packet otherType = Response(query, {Record{}});
  otherType[12 + query.EncodedName().size() + 2] = 28;  // AAAA
  const Case cases[] = {
      {"an address", Response(query, {Record{}}), true, {}},
      {"CNAME then address", Response(query, {cname, Record{}}), true, {}},
      {"long name form", Response(query, {Record{.pointerName = false}}), true, {}},
      {"record of type 257 skipped", Response(query, {caa, Record{}}), true, {}},
      {"oversized A skipped", Response(query, {wide, Record{}}), true, {}},
      {"RD and RA without QR", Response(query, {Record{}}, 0x01, 0x80), true, {}},
      {"another transaction", otherId, false, DnsRejection::WrongTransaction},
      {"no recursion available", Response(query, {Record{}}, 0x81, 0x00), false, DnsRejection::NotStandardQuery},
      {"another question", otherName, false, DnsRejection::QuestionName},
      {"another question type", otherType, false, DnsRejection::NotTypeA},
      {"NXDOMAIN", Response(query, {}, 0x81, 0x83), false, DnsRejection::NoAddress},
      {"answer count 256", Response(query, {Record{}}, 0x81, 0x80, 256), false, DnsRejection::NoAddress},
      {"only a CNAME", Response(query, {cname}), false, DnsRejection::NoAddress},
  };
  for (const Case& c : cases) {
    const DnsAnswer answer = ReadDnsResponse(query, c.response);
    EXPECT_EQ(answer.accepted, c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(answer.address, (efi::Ipv4Address{{192, 0, 2, 80}})) << c.what;
    } else {
      EXPECT_EQ(answer.rejection, c.why) << c.what;
    }
  }
}

TEST(DnsResponse, SkipsAnAnswerByItsDataLength) {
  const DnsQuery query = Query();
  const Record txt = {.type = 16, .data = Packet(0x80, 'z')};
  const Packet response = Response(query, {txt, Record{.data = {10, 1, 2, 3}}});
  const DnsAnswer answer = ReadDnsResponse(query, response);
  ASSERT_TRUE(answer.accepted);
  EXPECT_EQ(answer.address, (efi::Ipv4Address{{10, 1, 2, 3}}));
}

TEST(DnsResponse, ACutResponseIsRejectedAtEveryLengthAndLyingLengthsReadNothingBeyondIt) {
  const DnsQuery query = Query();
  const Packet whole = Response(query, {Record{.type = 5, .data = {0xC0, 0x0C}}, Record{}});
  for (size_t size = 0; size < whole.size(); ++size) {
    const Packet cut(whole.begin(), whole.begin() + size);
    EXPECT_FALSE(ReadDnsResponse(query, cut).accepted) << size;
  }
  Packet lying = Response(query, {Record{}});
  lying[lying.size() - 6] = 0xFF;  // RDLENGTH far beyond the packet
  EXPECT_FALSE(ReadDnsResponse(query, lying).accepted);
}

}  // namespace
}  // namespace vorn::net
