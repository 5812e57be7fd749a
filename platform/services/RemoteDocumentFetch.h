// Reads the remote-config document from an http:// or https:// URL or a local file on a thread of
// its own, bounded by one deadline and a size limit, following redirects within that deadline.
// Knows HTTP but nothing of the document's form.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/HttpHeaders.h"

namespace httplib {
class ClientImpl;
}

namespace services {

// What to read and how.
struct FetchRequest {
  std::string source;                       // http:// or https:// URL, or a file path
  std::chrono::milliseconds timeout{3000};  // one deadline for the whole read, redirects included
  size_t maxBytes = 1024 * 1024;            // the largest body taken (after decoding)
  std::string caFile;                       // PEM certificates trusted for https://; empty: the system's
  HttpHeaders headers;                      // sent with every HTTP request, redirects included; no
                                            // value may hold a control character (SendableHeaders)
};

// What one read produced: the body, or why there is none, and what the final HTTP answer said.
struct FetchedDocument {
  bool ok = false;
  std::string body;
  std::string error;
  int status = 0;                  // of the final HTTP answer; 0 for a file or when none came
  std::string url;                 // where the final answer came from: the source unless redirected
  bool notModified = false;        // ok, no body: a 304 to a conditional request
  std::string etag, lastModified;  // validators of a 200 or 304 answer
  std::string retryAfter, date;    // Retry-After and Date of a failed answer, as sent

  static FetchedDocument Failure(std::string why) {
    FetchedDocument doc;
    doc.error = std::move(why);
    return doc;
  }
};

class RemoteDocumentFetch {
 public:
  using Done = std::function<void(FetchedDocument)>;

  // Starts reading at once. done runs exactly once on the fetch thread, no later than about the
  // time-out after the start, unless this object is destroyed first.
  RemoteDocumentFetch(FetchRequest request, Done done);
  // Aborts a request in flight and waits for the fetch thread; done is not called after this.
  ~RemoteDocumentFetch();
  RemoteDocumentFetch(const RemoteDocumentFetch&) = delete;
  RemoteDocumentFetch& operator=(const RemoteDocumentFetch&) = delete;

  // True for sources read over HTTP or HTTPS; anything else without a scheme is a file path.
  static bool IsHttpUrl(const std::string& source);
  // A URL as log lines show it: a hostile server's Location cannot flood the log.
  static std::string Shown(const std::string& url);
  // The CA store used for https:// when no CA file is given.
  static constexpr const char* kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";
  // Redirects followed before a fetch gives up.
  static constexpr int kMaxRedirects = 5;

 private:
  struct Answer;
  friend struct BrowserRead;  // the browser's fetch answers a web build's reads
  void Run();
  FetchedDocument ReadFile() const;
  void ReadHttp();  // reports through Finish itself: a time-out is reported before the abort
  // The request thread's work: GETs from the source along its redirects to the final answer.
  FetchedDocument FollowRedirects();
  Answer Get(const std::string& url);
  FetchedDocument Outcome(const std::string& url, Answer answer) const;
  // Waits until the request ends, the deadline passes or the fetch is cancelled; true if it ended.
  bool WaitForRequest(std::chrono::steady_clock::time_point deadline);
  void StopRequests();  // the watchdog's abort: breaks the current request, starts no more
  void Finish(FetchedDocument doc);

  FetchRequest request_;
  Done done_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;                  // the owner is going: give up and do not report
  bool requestEnded_ = false;               // the HTTP request thread has its result
  bool reported_ = false;                   // done has run
  bool stopped_ = false;                    // past the deadline: no further request starts
  httplib::ClientImpl* current_ = nullptr;  // the request in flight, for StopRequests
  int browserRequest_ = 0;                  // in a browser: the page's fetch serving this read
  std::thread thread_;                      // last: starts once everything above is ready
};

}  // namespace services
