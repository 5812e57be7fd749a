// Reading the remote-config document: a file read, or HTTP(S) GETs along the redirects on a thread
// of their own with a watchdog that reports the time-out and then breaks the connection. HTTPS
// checks the server's certificate chain, its dates and its host name against the system's CA store
// or a given CA file, and a redirect never leads from HTTPS back to plain HTTP.
#include "platform/services/RemoteDocumentFetch.h"

#include <httplib.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/services/UriReference.h"

namespace services {
namespace {
constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kHttpsScheme = "https://";

struct HttpTarget {
  bool tls = false;
  std::string host;
  int port = 80;
  std::string path = "/";
};

// Splits "http[s]://host[:port][/path][?query][#fragment]" into the host, the port and the request
// target (the path, "/" when there is none, and the query; a fragment is not sent); false with
// the reason when the URL cannot be used.
bool ParseHttpUrl(const std::string& url, HttpTarget& out, std::string& why) {
  out.tls = url.rfind(kHttpsScheme, 0) == 0;
  out.port = out.tls ? 443 : 80;
  const std::string rest = url.substr((out.tls ? kHttpsScheme : kHttpScheme).size());
  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string authority = rest.substr(0, authorityEnd);
  const std::string target = rest.substr(authorityEnd, rest.find('#', authorityEnd) - authorityEnd);
  out.path = target.rfind('/', 0) == 0 ? target : "/" + target;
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

bool IsIpAddress(const std::string& host) {
  unsigned char addr[16];
  return inet_pton(AF_INET, host.c_str(), addr) == 1 || inet_pton(AF_INET6, host.c_str(), addr) == 1;
}

// A client for target. For https:// the chain must lead to a trusted CA, be within its dates and
// name the host; OpenSSL checks the name as part of the chain, so a mismatch has its own reason.
std::unique_ptr<httplib::ClientImpl> MakeClient(const HttpTarget& target, const std::string& caFile) {
  if (!target.tls) return std::make_unique<httplib::ClientImpl>(target.host, target.port);
  auto client = std::make_unique<httplib::SSLClient>(target.host, target.port);
  client->enable_server_certificate_verification(true);
  std::error_code ec;
  if (!caFile.empty())
    client->set_ca_cert_path(caFile);
  else if (std::filesystem::exists(RemoteDocumentFetch::kSystemCaFile, ec))
    client->set_ca_cert_path(RemoteDocumentFetch::kSystemCaFile);
  // (otherwise httplib falls back to OpenSSL's default locations)
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(client->ssl_context());
  if (IsIpAddress(target.host))
    X509_VERIFY_PARAM_set1_ip_asc(param, target.host.c_str());
  else
    X509_VERIFY_PARAM_set1_host(param, target.host.c_str(), target.host.size());
  return client;
}

// A server that goes away mid-request must not end the game: TLS writes cannot say MSG_NOSIGNAL,
// so the thread that makes requests takes no SIGPIPE (writes then fail with EPIPE instead).
void BlockBrokenPipeSignal() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

bool IsSuccess(int status) { return status >= 200 && status < 300; }
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
bool IsHttps(const std::string& url) { return url.rfind(kHttpsScheme, 0) == 0; }

bool IsConditional(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (name == "If-None-Match" || name == "If-Modified-Since") return true;
  return false;
}

std::string Describe(httplib::Error error, const httplib::ClientImpl& client, const HttpTarget& target,
                     const std::string& caFile) {
  switch (error) {
    case httplib::Error::Connection: return "the server cannot be reached";
    case httplib::Error::ConnectionTimeout: return "the server did not accept the connection in time";
    case httplib::Error::Read: return "the connection ended before the reply was complete";
    case httplib::Error::SSLConnection: return "the secure connection could not be set up";
    case httplib::Error::SSLLoadingCerts:
      return "no CA certificates can be loaded from " + (caFile.empty() ? "the system's store" : caFile);
    case httplib::Error::SSLServerVerification: {
      const long result = static_cast<const httplib::SSLClient&>(client).get_openssl_verify_result();
      if (result == X509_V_OK) return "the server's certificate is not for " + target.host;
      return std::string("the server's certificate is not trusted (") + X509_verify_cert_error_string(result) + ")";
    }
    default: return "the request failed (" + httplib::to_string(error) + ")";
  }
}

}  // namespace

RemoteDocumentFetch::RemoteDocumentFetch(FetchRequest request, Done done)
    : request_(std::move(request)), done_(std::move(done)), thread_([this] { Run(); }) {}

RemoteDocumentFetch::~RemoteDocumentFetch() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::string RemoteDocumentFetch::Shown(const std::string& url) {
  constexpr size_t kLongest = 200;
  return url.size() <= kLongest ? url : url.substr(0, kLongest) + "...";
}

bool RemoteDocumentFetch::IsHttpUrl(const std::string& source) {
  return source.rfind(kHttpScheme, 0) == 0 || source.rfind(kHttpsScheme, 0) == 0;
}

void RemoteDocumentFetch::Run() {
  if (IsHttpUrl(request_.source))
    ReadHttp();
  else if (request_.source.find("://") != std::string::npos)
    Finish(FetchedDocument::Failure("only http:// and https:// URLs and local files can be read"));
  else
    Finish(ReadFile());
}

FetchedDocument RemoteDocumentFetch::ReadFile() const {
  std::ifstream in(request_.source, std::ios::binary);
  if (!in) return FetchedDocument::Failure("the file cannot be opened");
  std::string body(request_.maxBytes + 1, '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  if (in.bad()) return FetchedDocument::Failure("the file cannot be read");
  body.resize(static_cast<size_t>(in.gcount()));
  if (body.size() > request_.maxBytes)
    return FetchedDocument::Failure("the file is larger than " + std::to_string(request_.maxBytes) + " bytes");
  FetchedDocument doc;
  doc.ok = true;
  doc.body = std::move(body);
  return doc;
}

// One HTTP answer as the fetch needs it.
struct RemoteDocumentFetch::Answer {
  int status = 0;
  std::string error;  // set when no usable answer came
  std::string body;   // of a 2xx answer
  std::string location, etag, lastModified, retryAfter, date;
};

void RemoteDocumentFetch::ReadHttp() {
  const auto deadline = std::chrono::steady_clock::now() + request_.timeout;
  FetchedDocument result;
  std::thread request([&] {
    BlockBrokenPipeSignal();
    result = FollowRedirects();
    {
      std::lock_guard lock(mutex_);
      requestEnded_ = true;
    }
    wake_.notify_all();
  });
  const bool ended = WaitForRequest(deadline);
  // Past the deadline the outcome is reported first, so a server that stalls the abort below
  // cannot hold the caller; the abort then breaks the connection so the request thread ends.
  if (!ended) Finish(FetchedDocument::Failure("no answer within " + std::to_string(request_.timeout.count()) + " ms"));
  if (!ended) StopRequests();
  request.join();
  if (ended) Finish(std::move(result));
}

FetchedDocument RemoteDocumentFetch::FollowRedirects() {
  std::vector<std::string> visited;
  std::string url = request_.source;
  for (int redirects = 0;; ++redirects) {
    Answer answer = Get(url);
    if (!IsRedirect(answer.status)) return Outcome(url, std::move(answer));
    visited.push_back(url);
    // A fragment names a part of the document for its reader; it is never sent.
    const std::string next = WithoutFragment(ResolveUriReference(url, answer.location));
    const std::string status = "the server answered HTTP " + std::to_string(answer.status);
    std::string why;
    if (answer.location.empty())
      why = status + " without a Location";
    else if (redirects == kMaxRedirects)
      why = "the server redirected more than " + std::to_string(kMaxRedirects) + " times";
    else if (!IsHttpUrl(next))
      why = status + " to " + Shown(next) + ", which is not an http:// or https:// URL";
    else if (IsHttps(url) && !IsHttps(next))
      why = status + " to " + Shown(next) + ": a redirect from https:// to http:// is refused";
    else if (std::find(visited.begin(), visited.end(), next) != visited.end())
      why = "the redirects go round in a loop (back to " + Shown(next) + ")";
    if (!why.empty()) {
      FetchedDocument failed = FetchedDocument::Failure(why);
      failed.status = answer.status;
      failed.url = url;
      return failed;
    }
    url = next;
  }
}

RemoteDocumentFetch::Answer RemoteDocumentFetch::Get(const std::string& url) {
  Answer answer;
  HttpTarget target;
  if (!ParseHttpUrl(url, target, answer.error)) return answer;
  if (target.tls && !request_.caFile.empty() && !std::ifstream(request_.caFile))
    return answer.error = "the CA file " + request_.caFile + " cannot be read", answer;

  const auto client = MakeClient(target, request_.caFile);
  // The socket time-outs sit past the fetch's own deadline, so a stalled server is always
  // reported by that deadline (one reason, whatever the timing) and then cut off.
  const auto socketTimeout = request_.timeout + std::chrono::milliseconds(1000);
  client->set_connection_timeout(socketTimeout);
  client->set_read_timeout(socketTimeout);
  client->set_write_timeout(socketTimeout);
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return answer.error = "stopped at the deadline", answer;
    current_ = client.get();
  }
  httplib::Headers headers;
  for (const auto& [name, value] : request_.headers) headers.emplace(name, value);
  bool tooLarge = false;
  const auto res = client->Get(
      target.path, headers,
      [&](const httplib::Response& r) {
        answer.status = r.status;
        answer.location = r.get_header_value("Location");
        answer.etag = r.get_header_value("ETag");
        answer.lastModified = r.get_header_value("Last-Modified");
        answer.retryAfter = r.get_header_value("Retry-After");
        answer.date = r.get_header_value("Date");
        return IsSuccess(answer.status);  // only a document's body is read
      },
      [&](const char* data, size_t length) {
        if (answer.body.size() + length > request_.maxBytes) return tooLarge = true, false;
        answer.body.append(data, length);
        return true;
      });
  {
    std::lock_guard lock(mutex_);
    current_ = nullptr;
  }
  if (tooLarge)
    answer.error = "the body is larger than " + std::to_string(request_.maxBytes) + " bytes";
  else if (answer.status == 0 || (IsSuccess(answer.status) && !res))
    answer.error = Describe(res.error(), *client, target, request_.caFile);
  if (!answer.error.empty()) answer.body.clear();
  return answer;
}

FetchedDocument RemoteDocumentFetch::Outcome(const std::string& url, Answer answer) const {
  FetchedDocument doc;
  doc.url = url;
  doc.status = answer.status;
  doc.error = std::move(answer.error);
  if (doc.error.empty() && answer.status == 304 && !IsConditional(request_.headers))
    doc.error = "the server answered HTTP 304 to a request that was not conditional";
  else if (doc.error.empty() && !IsSuccess(answer.status) && answer.status != 304)
    doc.error = "the server answered HTTP " + std::to_string(answer.status);
  doc.ok = doc.error.empty();
  if (doc.ok) {
    doc.notModified = answer.status == 304;
    doc.body = std::move(answer.body);
    doc.etag = std::move(answer.etag);
    doc.lastModified = std::move(answer.lastModified);
  } else {
    doc.retryAfter = std::move(answer.retryAfter);
    doc.date = std::move(answer.date);
  }
  return doc;
}

bool RemoteDocumentFetch::WaitForRequest(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  wake_.wait_until(lock, deadline, [this] { return requestEnded_ || cancelled_; });
  return requestEnded_;
}

void RemoteDocumentFetch::StopRequests() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  if (current_) current_->stop();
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
