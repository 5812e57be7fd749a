// libFuzzer target: any install-referrer text from the attribution SDK is read (members of the wrong
// type named and skipped) or refused with a reason, never a crash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/analytics/FbInstallRefererClass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Velmora::Analytics::FbInstallRefererClass referrer;
  std::string error;
  std::vector<std::string> wrongType;
  Velmora::Analytics::FbInstallRefererClass::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                                   referrer, &error, &wrongType);
  return 0;
}
