// The check every outgoing header passes, and the log line of one that is left out.
#include "platform/services/HttpHeaders.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace services {

bool IsSafeHeaderValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

HttpHeaders SendableHeaders(HttpHeaders headers) {
  std::erase_if(headers, [](const std::pair<std::string, std::string>& header) {
    if (IsSafeHeaderValue(header.second)) return false;
    // The value itself stays out of the log too: it would break the line.
    engine::Log::Warn("Remote config request sent without its " + header.first +
                      " header: its value holds a control character");
    return true;
  });
  return headers;
}

}  // namespace services
