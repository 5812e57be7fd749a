// Checking a fetched remote-config document member by member, and writing values back as one
// document for the preference store.
#include "platform/services/RemoteConfigDocument.h"

#include "platform/engine/JsonUtility.h"
#include "platform/remote_config_service.h"

namespace services {
namespace {
// Remote keys go into log lines; a hostile one must not flood the log.
std::string Shown(const std::string& key) {
  constexpr size_t kLongest = 80;
  return key.size() <= kLongest ? key : key.substr(0, kLongest) + "...";
}
}  // namespace

std::optional<RemoteConfigDocument::Values> RemoteConfigDocument::Parse(std::string_view body, std::string& why) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return why = "the body is empty", std::nullopt;
  engine::Json doc;
  std::string error;
  if (!engine::JsonUtility::ParseObject(body, doc, &error))
    return why = "the body is not a usable JSON object (" + error + ")", std::nullopt;
  Values values;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) return why = "the value of " + Shown(it.key()) + " is not a string", std::nullopt;
    std::string text = it.value().get<std::string>();
    if (text.size() > kMaxRemoteValueBytes)
      return why = "the value of " + Shown(it.key()) + " is longer than " + std::to_string(kMaxRemoteValueBytes) +
                   " bytes",
             std::nullopt;
    values.emplace(it.key(), std::move(text));
  }
  return values;
}

std::string RemoteConfigDocument::Write(const Values& values) {
  engine::Json doc = engine::Json::object();
  for (const auto& [key, text] : values) doc[key] = text;
  return doc.dump();
}

}  // namespace services
