// libFuzzer target: any ad-network configuration text is read or refused with a reason; an accepted
// one never holds a negative failure count or a probability outside 0..1.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/services/AdNetworkConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto config =
      services::AdNetworkConfig::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &why);
  if (config && (config->failNextLoads < 0 || !(config->failProbability >= 0 && config->failProbability <= 1)))
    std::abort();
  return 0;
}
