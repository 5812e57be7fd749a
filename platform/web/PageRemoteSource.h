// Where this page reads remote config from (platform/web/RemoteSource.h's rule), with the page's
// own address and the origins this build lists (the CMake cache variable
// FACTORY_REMOTE_CONFIG_ORIGINS, empty unless a build sets it). Used on the way in (the page's
// remoteConfig option), for the values kept from an earlier visit, and by the fetch itself, whose
// redirects must end where the page may read too.
#pragma once

#include <string>

#include "platform/web/RemoteSource.h"

namespace engine {
class PreferenceStore;
}

namespace web {

// The verdict on source for this page and this build.
RemoteSourceVerdict CheckPageRemoteSource(const std::string& source);

// source when this page may read it, else empty with one log line; empty stays empty.
std::string AcceptedRemoteSource(const std::string& source);

// Forgets the remote-config values store keeps from an earlier visit when the source they came
// from would be refused now (or is not known), with one log line, so that they are not played.
void DropRefusedKeptRemoteValues(engine::PreferenceStore& store);

}  // namespace web
