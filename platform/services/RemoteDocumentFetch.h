// Reads the remote-config document from an http:// or https:// URL or a local file on a thread of
// its own, bounded by a time-out and a size limit. Knows nothing of the document's form.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace services {

// What to read and how.
struct FetchRequest {
  std::string source;                          // http:// or https:// URL, or a file path
  std::chrono::milliseconds timeout{3000};     // one deadline for the whole read
  size_t maxBytes = 1024 * 1024;               // the largest body taken
  std::string caFile;                          // PEM certificates trusted for https://; empty: the system's
};

// What one read produced: the body, or why there is none.
struct FetchedDocument {
  bool ok = false;
  std::string body;
  std::string error;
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
  // The CA store used for https:// when no CA file is given.
  static constexpr const char* kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

 private:
  void Run();
  FetchedDocument ReadFile() const;
  void ReadHttp();  // reports through Finish itself: a time-out is reported before the abort
  // Waits until the request ends, the deadline passes or the fetch is cancelled; true if it ended.
  bool WaitForRequest(std::chrono::steady_clock::time_point deadline);
  void Finish(FetchedDocument doc);

  FetchRequest request_;
  Done done_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;     // the owner is going: give up and do not report
  bool requestEnded_ = false;  // the HTTP request thread has its result
  bool reported_ = false;      // done has run
  std::thread thread_;         // last: starts once everything above is ready
};

}  // namespace services
