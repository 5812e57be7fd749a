// The one check every header of a remote-config request passes: a value with a control character
// is left out with one log line naming its header, whichever header it is.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/services/HttpHeaders.h"

using services::HttpHeaders;
using services::SendableHeaders;

namespace {
// Every header a remote-config request carries, as a good request has them.
const HttpHeaders kRequest{
    {"Accept-Encoding", "gzip"},
    {"User-Agent", "factory/1.0.0 (linux)"},
    {"X-Instance-Id", "7d25c596-dab6-4566-92b9-1bbf62754cca"},
    {"X-Instance-Percentile", "76"},
    {"X-App-Version", "1.0.0"},
    {"X-Platform", "linux"},
    {"If-None-Match", "\"v7\""},
    {"If-Modified-Since", "Mon, 13 Nov 2023 08:00:00 GMT"},
};
}  // namespace

TEST(HttpHeaders, AValueWithAControlCharacterIsLeftOutWithOneLineAndTheOthersGoOutInOrder) {
  const struct {
    const char* header;
    std::string value;
    bool sent;
  } rows[] = {
      {"User-Agent", "factory/1.0.0\r\nX-Injected: yes", false},
      {"X-Instance-Id", "7d25c596\r", false},
      {"X-Instance-Percentile", "7\n6", false},
      {"X-App-Version", std::string("1.0\0.0", 6), false},
      {"X-Platform", "linux\x01", false},
      {"If-None-Match", "\"v\t7\"", false},
      {"If-Modified-Since", "Mon\x1f", false},
      {"Accept-Encoding", "gzip\x7f", false},
      {"If-None-Match", "W/\"v 7 ~\"", true},                  // 0x20 and 0x7E are text
      {"User-Agent", "factory/1.0.0 (linux) \xc3\xa9", true},  // so is every byte above 0x7F
      {"If-None-Match", "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.header) + " = " + row.value);
    HttpHeaders request = kRequest, expected;
    for (auto& [name, value] : request) {
      if (name == row.header) value = row.value;
      if (name != row.header || row.sent) expected.emplace_back(name, value);
    }
    engine::Log::Capture log;
    EXPECT_EQ(SendableHeaders(request), expected);
    if (row.sent) {
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_EQ(log.lines(),
                std::vector<std::string>{"Remote config request sent without its " + std::string(row.header) +
                                         " header: its value holds a control character"});
    }
  }
}
