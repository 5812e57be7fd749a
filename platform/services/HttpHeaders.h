// The headers of an HTTP request, and the one check each passes before it is sent: its value
// holds no control character (0x00 to 0x1F, 0x7F). A CR or LF would end the header line early,
// and what follows would pass for a header of someone else's choosing or a second request.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// True when value may stand in a header line: it holds no control character.
bool IsSafeHeaderValue(std::string_view value);

// headers as a request may send them: each one whose value is not safe is left out, with one log
// line naming it; the others keep their order.
HttpHeaders SendableHeaders(HttpHeaders headers);

}  // namespace services
