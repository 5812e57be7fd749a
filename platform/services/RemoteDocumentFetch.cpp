// Reading the remote-config document: a file read, or an HTTP(S) GET on a thread of its own with a
// watchdog that reports the time-out and then breaks the connection. HTTPS checks the server's
// certificate chain, its dates and its host name against the system's CA store or a given CA file.
#include "platform/services/RemoteDocumentFetch.h"

#include <httplib.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <signal.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>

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

// Splits "http[s]://host[:port][/path]"; false with the reason when the URL cannot be used.
bool ParseHttpUrl(const std::string& url, HttpTarget& out, std::string& why) {
  out.tls = url.rfind(kHttpsScheme, 0) == 0;
  out.port = out.tls ? 443 : 80;
  const std::string rest = url.substr((out.tls ? kHttpsScheme : kHttpScheme).size());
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

bool RemoteDocumentFetch::IsHttpUrl(const std::string& source) {
  return source.rfind(kHttpScheme, 0) == 0 || source.rfind(kHttpsScheme, 0) == 0;
}

void RemoteDocumentFetch::Run() {
  if (IsHttpUrl(request_.source))
    ReadHttp();
  else if (request_.source.find("://") != std::string::npos)
    Finish({false, {}, "only http:// and https:// URLs and local files can be read"});
  else
    Finish(ReadFile());
}

FetchedDocument RemoteDocumentFetch::ReadFile() const {
  std::ifstream in(request_.source, std::ios::binary);
  if (!in) return {false, {}, "the file cannot be opened"};
  std::string body(request_.maxBytes + 1, '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  if (in.bad()) return {false, {}, "the file cannot be read"};
  body.resize(static_cast<size_t>(in.gcount()));
  if (body.size() > request_.maxBytes)
    return {false, {}, "the file is larger than " + std::to_string(request_.maxBytes) + " bytes"};
  return {true, std::move(body), {}};
}

void RemoteDocumentFetch::ReadHttp() {
  HttpTarget target;
  std::string why;
  if (!ParseHttpUrl(request_.source, target, why)) return Finish({false, {}, why});
  if (target.tls && !request_.caFile.empty() && !std::ifstream(request_.caFile))
    return Finish({false, {}, "the CA file " + request_.caFile + " cannot be read"});

  const auto deadline = std::chrono::steady_clock::now() + request_.timeout;
  const auto client = MakeClient(target, request_.caFile);
  // The socket time-outs sit past the fetch's own deadline, so a stalled server is always
  // reported by that deadline (one reason, whatever the timing) and then cut off.
  const auto socketTimeout = request_.timeout + std::chrono::milliseconds(1000);
  client->set_connection_timeout(socketTimeout);
  client->set_read_timeout(socketTimeout);
  client->set_write_timeout(socketTimeout);

  FetchedDocument result;
  std::thread request([&] {
    BlockBrokenPipeSignal();
    int status = 0;
    bool tooLarge = false;
    const size_t maxBytes = request_.maxBytes;
    const auto res = client->Get(
        target.path,
        [&](const httplib::Response& r) {
          status = r.status;
          return IsSuccess(status);
        },
        [&](const char* data, size_t length) {
          if (result.body.size() + length > maxBytes) {
            tooLarge = true;
            return false;
          }
          result.body.append(data, length);
          return true;
        });
    if (status != 0 && !IsSuccess(status))
      result.error = "the server answered HTTP " + std::to_string(status);
    else if (tooLarge)
      result.error = "the body is larger than " + std::to_string(maxBytes) + " bytes";
    else if (!res)
      result.error = Describe(res.error(), *client, target, request_.caFile);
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
  if (!ended) Finish({false, {}, "no answer within " + std::to_string(request_.timeout.count()) + " ms"});
  if (!ended) client->stop();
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
