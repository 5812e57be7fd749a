// libFuzzer target: any remote-config response body parses to values or is refused with a reason;
// accepted values survive a write and a second parse unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/services/RemoteConfigDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto values =
      services::RemoteConfigDocument::Parse(std::string_view(reinterpret_cast<const char*>(data), size), why);
  if (!values) return 0;
  std::string again;
  const auto reread = services::RemoteConfigDocument::Parse(services::RemoteConfigDocument::Write(*values), again);
  if (!reread || *reread != *values) std::abort();
  return 0;
}
