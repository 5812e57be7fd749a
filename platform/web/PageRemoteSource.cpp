/*
 * Decides whether a remote config source may be used on this page, by checking it against the
 * page's own address and a list of origins fixed at build time. The same check serves a source
 * about to be used and the source that values kept in the preference store came from, so kept
 * values do not outlive a source that is now refused.
 */
#include "platform/web/PageRemoteSource.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/services/RemoteConfigClient.h"
#include "platform/services/RemoteDocumentFetch.h"

namespace web {
namespace {
// clang-format off
EM_JS(char*, PageHref, (), {
  const href = window.location.href;
  const n = lengthBytesUTF8(href) + 1;
  const p = _malloc(n);
  stringToUTF8(href, p, n);
  return p;
});
// clang-format on

const std::vector<std::string>& ListedOrigins() {
  // Built on the first call and kept for the run.
  static const std::vector<std::string> listed = OriginList(FACTORY_REMOTE_CONFIG_ORIGINS);
  return listed;
}
}  // namespace

RemoteSourceVerdict CheckPageRemoteSource(const std::string& source) {
  // PageHref returns a buffer from _malloc that the caller owns, so it is copied and then freed
  // here.
  char* raw = PageHref();
  const std::string page(raw);
  std::free(raw);
  return CheckRemoteSource(source, page, ListedOrigins());
}

std::string AcceptedRemoteSource(const std::string& source) {
  // Empty means no source was asked for, so it passes without a check or a log line.
  if (source.empty()) return source;
  const RemoteSourceVerdict verdict = CheckPageRemoteSource(source);
  if (verdict.accepted) return source;
  engine::Log::Write("The remote config source " + services::RemoteDocumentFetch::Shown(source) + " is refused (" +
                     verdict.why + "); the game plays without it");
  return "";
}

void DropRefusedKeptRemoteValues(engine::PreferenceStore& store) {
  using Client = services::RemoteConfigClient;
  // With no active values kept, nothing is checked and the other keys stay as they are.
  if (!store.HasKey(Client::kActiveValuesKey)) return;
  const std::string source = store.GetString(Client::kLastFetchSourceKey);
  const RemoteSourceVerdict verdict = CheckPageRemoteSource(source);
  if (verdict.accepted) return;
  // The values, and what told the client they were current: a later fetch from an accepted source
  // starts afresh.
  for (const char* key : {Client::kActiveValuesKey, Client::kEtagKey, Client::kLastModifiedKey,
                          Client::kLastFetchTimeKey, Client::kLastFetchSourceKey})
    store.DeleteKey(key);
  // Uses the copy of source read earlier, since its key is deleted by now.
  const std::string from = source.empty() ? "an unknown source" : services::RemoteDocumentFetch::Shown(source);
  engine::Log::Write("Remote config values kept from " + from + " are dropped (" + verdict.why + ")");
}

}  // namespace web
