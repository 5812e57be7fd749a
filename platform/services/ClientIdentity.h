// What the remote-config client tells a server about this install, so that the server can choose
// values for it: a random id made once per install and kept in the save (never taken from the
// hardware), a stable percentile of that id, the app's version and the platform. Nothing in it is
// secret or says who the player is.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace services {

struct ClientIdentity {
  std::string instanceId;  // a random UUID (version 4), lower case
  int percentile = 0;      // 0 to 99, PercentileOf(instanceId)
  std::string appVersion;  // the build's version
  std::string platform;    // "linux", "macos", "windows"

  // The identity kept in store; on the first run (or when the kept id is not one this client
  // made, with one log line) a new id is made and written there. Without a store the id lasts
  // for this run only.
  static ClientIdentity LoadOrCreate(engine::PreferenceStore* store);
  // The rule servers can rely on: the first 8 hex digits of SHA-256(instanceId as sent), read as a
  // number, modulo 100.
  static int PercentileOf(std::string_view instanceId);
  // True for the form NewInstanceId makes.
  static bool IsInstanceId(std::string_view text);
  static std::string NewInstanceId();

  static constexpr const char* kInstanceIdKey = "services.remote_config.instance_id";
};

}  // namespace services
