// The remote-config document in a browser: the page's fetch() reads it, with an AbortController
// holding the one deadline. The browser follows redirects and speaks HTTPS itself; a source without
// a scheme is a path next to the page. Only the page's own origin and the build's listed origins
// are read (platform/web/PageRemoteSource.h), redirects included. The client above sees the same FetchedDocument as on
// the desktop, so its validation, kept values and schedule are the same code.
#include <emscripten/emscripten.h>

#include <map>
#include <string>
#include <utility>

#include "platform/services/RemoteDocumentFetch.h"
#include "platform/web/PageRemoteSource.h"

namespace services {
namespace {
// Reads in flight by their number; a read whose owner went away is no longer here.
std::map<int, RemoteDocumentFetch*>& Reads() {
  static std::map<int, RemoteDocumentFetch*> reads;
  return reads;
}
int g_lastRead = 0;

bool IsSuccess(int status) { return status >= 200 && status < 300; }
bool IsConditional(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (name == "If-None-Match" || name == "If-Modified-Since") return true;
  return false;
}
// Headers the page may not set (the browser sends its own).
bool IsForbidden(const std::string& name) { return name == "User-Agent" || name == "Connection"; }

// Headers as "name\nvalue\n" pairs, simple to take apart in the page.
std::string Flatten(const HttpHeaders& headers) {
  std::string out;
  for (const auto& [name, value] : headers)
    if (!IsForbidden(name)) out += name + "\n" + value + "\n";
  return out;
}
}  // namespace

// The page's side: answers with WebFetchDone(read, status, error, url, body, headers), where the
// answer's ETag, Last-Modified, Retry-After and Date come as four lines in headers.
// clang-format off
EM_JS(void, StartBrowserFetch, (int read, const char* url, const char* headers, int timeoutMs), {
  const target = UTF8ToString(url);
  const lines = UTF8ToString(headers).split("\n");
  const sent = new Headers();
  for (let i = 0; i + 1 < lines.length; i += 2) sent.append(lines[i], lines[i + 1]);
  const controller = new AbortController();
  Module.browserReads = Module.browserReads || {};
  Module.browserReads[read] = controller;
  let timedOut = false;
  const timer = setTimeout(() => { timedOut = true; controller.abort(); }, timeoutMs);
  const report = (status, error, finalUrl, body, kept) => {
    clearTimeout(timer);
    delete Module.browserReads[read];
    const str = (s) => { const n = lengthBytesUTF8(s) + 1; const p = _malloc(n); stringToUTF8(s, p, n); return p; };
    const bytes = new TextEncoder().encode(body);
    const bodyPtr = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, bodyPtr);
    const ptrs = [str(error), str(finalUrl), str(kept)];
    _WebFetchDone(read, status, ptrs[0], ptrs[1], bodyPtr, bytes.length, ptrs[2]);
    ptrs.forEach((p) => _free(p));
    _free(bodyPtr);
  };
  fetch(target, {headers: sent, signal: controller.signal, cache: "no-store"})
    .then(async (r) => {
      const h = (name) => r.headers.get(name) || "";
      const kept = [h("ETag"), h("Last-Modified"), h("Retry-After"), h("Date")].join("\n");
      const body = r.ok ? await r.text() : "";
      report(r.status, "", r.url || target, body, kept);
    })
    .catch((e) => {
      if (!(read in Module.browserReads)) return;  // aborted by its owner
      report(0, timedOut ? "no answer within " + timeoutMs + " ms" : "the request failed (" + e + ")", target, "", "");
    });
  // clang-format on
});

// clang-format off
EM_JS(void, AbortBrowserFetch, (int read), {
  const reads = Module.browserReads || {};
  const controller = reads[read];
  delete reads[read];
  if (controller) controller.abort();
});
// clang-format on

struct BrowserRead {
  static void Answer(int read, int status, const char* error, const char* url, const char* body, int bodyLength,
                     const char* kept);
};

extern "C" EMSCRIPTEN_KEEPALIVE void WebFetchDone(int read, int status, const char* error, const char* url,
                                                  const char* body, int bodyLength, const char* kept) {
  BrowserRead::Answer(read, status, error, url, body, bodyLength, kept);
}

void BrowserRead::Answer(int read, int status, const char* error, const char* url, const char* body, int bodyLength,
                         const char* kept) {
  const auto it = Reads().find(read);
  if (it == Reads().end()) return;
  RemoteDocumentFetch* fetch = it->second;
  Reads().erase(it);
  FetchedDocument doc;
  doc.status = status;
  doc.url = url;
  doc.error = error;
  std::string lines[4];
  std::string rest = kept;
  for (std::string& line : lines) {
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  // The browser follows redirects by itself: where they ended must be a place the page reads from too.
  if (const web::RemoteSourceVerdict verdict = web::CheckPageRemoteSource(doc.url);
      doc.error.empty() && doc.url != fetch->request_.source && !verdict.accepted)
    doc.error = "it was redirected to " + RemoteDocumentFetch::Shown(doc.url) + ", and " + verdict.why;
  else if (doc.error.empty() && static_cast<size_t>(bodyLength) > fetch->request_.maxBytes)
    doc.error = "the body is larger than " + std::to_string(fetch->request_.maxBytes) + " bytes";
  else if (doc.error.empty() && status == 304 && !IsConditional(fetch->request_.headers))
    doc.error = "the server answered HTTP 304 to a request that was not conditional";
  else if (doc.error.empty() && !IsSuccess(status) && status != 304)
    doc.error = "the server answered HTTP " + std::to_string(status);
  doc.ok = doc.error.empty();
  if (doc.ok) {
    doc.notModified = status == 304;
    doc.body.assign(body, static_cast<size_t>(bodyLength));
    doc.etag = lines[0];
    doc.lastModified = lines[1];
  } else {
    doc.retryAfter = lines[2];
    doc.date = lines[3];
  }
  fetch->Finish(std::move(doc));
}

RemoteDocumentFetch::RemoteDocumentFetch(FetchRequest request, Done done)
    : request_(std::move(request)), done_(std::move(done)) {
  Run();
}

RemoteDocumentFetch::~RemoteDocumentFetch() {
  cancelled_ = true;
  if (Reads().erase(browserRequest_) > 0) AbortBrowserFetch(browserRequest_);
}

std::string RemoteDocumentFetch::Shown(const std::string& url) {
  constexpr size_t kLongest = 200;
  return url.size() <= kLongest ? url : url.substr(0, kLongest) + "...";
}

bool RemoteDocumentFetch::IsHttpUrl(const std::string& source) {
  return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

void RemoteDocumentFetch::Run() {
  if (const web::RemoteSourceVerdict verdict = web::CheckPageRemoteSource(request_.source); !verdict.accepted) {
    Finish(FetchedDocument::Failure("this page does not read remote config from there: " + verdict.why));
    return;
  }
  browserRequest_ = ++g_lastRead;
  Reads()[browserRequest_] = this;
  StartBrowserFetch(browserRequest_, request_.source.c_str(), Flatten(request_.headers).c_str(),
                    static_cast<int>(request_.timeout.count()));
}

void RemoteDocumentFetch::Finish(FetchedDocument doc) {
  if (cancelled_ || reported_) return;
  reported_ = true;
  done_(std::move(doc));
}

}  // namespace services
