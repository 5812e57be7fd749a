// The Android build version of the device, kept beside the vibration bridge; nothing fills or
// reads it yet.
#pragma once

#include <string>

struct DeviceInfo {
  std::string CODENAME;     // the version's codename
  std::string INCREMENTAL;  // the incremental build
  std::string RELEASE;      // the release name
  int SDK = 0;              // the SDK level
};
