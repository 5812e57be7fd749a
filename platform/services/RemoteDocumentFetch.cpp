// Reading the remote-config document: a file read, or an HTTP GET on a thread of its own with a
// watchdog that reports the time-out and then breaks the connection.
#include "platform/services/RemoteDocumentFetch.h"

#include <httplib.h>

#include <charconv>
#include <fstream>

namespace services {
namespace {
constexpr std::string_view kHttpScheme = "http://";

struct HttpTarget {
  std::string host;
  int port = 80;
  std::string path = "/";
};

// Splits "http://host[:port][/path]"; false with the reason when the URL cannot be used.
bool ParseHttpUrl(const std::string& url, HttpTarget& out, std::string& why) {
  const std::string rest = url.substr(kHttpScheme.size());
  const size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) out.path = rest.substr(slash);
  if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
    const std::string digits = authority.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
      return why = "the URL's port is not a number from 1 to 65535", false;
    out.port = port;
    authority.resize(colon);
  }
  if (authority.empty()) return why = "the URL names no host", false;
  out.host = authority;
  return true;
}

bool IsSuccess(int status) { return status >= 200 && status < 300; }

std::string Describe(httplib::Error error) {
  switch (error) {
    case httplib::Error::Connection: return "the server cannot be reached";
    case httplib::Error::ConnectionTimeout: return "the server did not accept the connection in time";
    case httplib::Error::Read: return "the connection ended before the reply was complete";
    default: return "the request failed (" + httplib::to_string(error) + ")";
  }
}
}  // namespace

RemoteDocumentFetch::RemoteDocumentFetch(std::string source, std::chrono::milliseconds timeout, size_t maxBytes,
                                         Done done)
    : source_(std::move(source)), timeout_(timeout), maxBytes_(maxBytes), done_(std::move(done)),
      thread_([this] { Run(); }) {}

RemoteDocumentFetch::~RemoteDocumentFetch() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool RemoteDocumentFetch::IsHttpUrl(const std::string& source) { return source.rfind(kHttpScheme, 0) == 0; }

void RemoteDocumentFetch::Run() {
  if (IsHttpUrl(source_))
    ReadHttp();
  else if (source_.find("://") != std::string::npos)
    Finish({false, {}, "only http:// URLs and local files can be read"});
  else
    Finish(ReadFile());
}

FetchedDocument RemoteDocumentFetch::ReadFile() const {
  std::ifstream in(source_, std::ios::binary);
  if (!in) return {false, {}, "the file cannot be opened"};
  std::string body(maxBytes_ + 1, '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  if (in.bad()) return {false, {}, "the file cannot be read"};
  body.resize(static_cast<size_t>(in.gcount()));
  if (body.size() > maxBytes_) return {false, {}, "the file is larger than " + std::to_string(maxBytes_) + " bytes"};
  return {true, std::move(body), {}};
}

void RemoteDocumentFetch::ReadHttp() {
  HttpTarget target;
  std::string why;
  if (!ParseHttpUrl(source_, target, why)) return Finish({false, {}, why});

  const auto deadline = std::chrono::steady_clock::now() + timeout_;
  httplib::Client client(target.host, target.port);
  // The socket time-outs sit past the fetch's own deadline, so a stalled server is always
  // reported by that deadline (one reason, whatever the timing) and then cut off.
  const auto socketTimeout = timeout_ + std::chrono::milliseconds(1000);
  client.set_connection_timeout(socketTimeout);
  client.set_read_timeout(socketTimeout);
  client.set_write_timeout(socketTimeout);

  FetchedDocument result;
  std::thread request([&] {
    int status = 0;
    bool tooLarge = false;
    const auto res = client.Get(
        target.path,
        [&](const httplib::Response& r) {
          status = r.status;
          return IsSuccess(status);
        },
        [&](const char* data, size_t length) {
          if (result.body.size() + length > maxBytes_) {
            tooLarge = true;
            return false;
          }
          result.body.append(data, length);
          return true;
        });
    if (status != 0 && !IsSuccess(status))
      result.error = "the server answered HTTP " + std::to_string(status);
    else if (tooLarge)
      result.error = "the body is larger than " + std::to_string(maxBytes_) + " bytes";
    else if (!res)
      result.error = Describe(res.error());
    result.ok = result.error.empty();
    if (!result.ok) result.body.clear();
    {
      std::lock_guard lock(mutex_);
      requestEnded_ = true;
    }
    wake_.notify_all();
  });

  const bool ended = WaitForRequest(deadline);
  // Past the deadline the outcome is reported first, so a server that stalls the abort below
  // cannot hold the caller; stop() then breaks the connection so the request thread ends.
  if (!ended) Finish({false, {}, "no answer within " + std::to_string(timeout_.count()) + " ms"});
  if (!ended) client.stop();
  request.join();
  if (ended) Finish(std::move(result));
}

bool RemoteDocumentFetch::WaitForRequest(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  wake_.wait_until(lock, deadline, [this] { return requestEnded_ || cancelled_; });
  return requestEnded_;
}

void RemoteDocumentFetch::Finish(FetchedDocument doc) {
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || reported_) return;
    reported_ = true;
  }
  done_(std::move(doc));
}

}  // namespace services
