// The loopback test server: one accept loop on 127.0.0.1, optionally speaking TLS on each accepted
// connection, serving what the handler answers and holding the connections of a hanging reply
// until it stops.
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tests/support/TestCertificates.h"

namespace testing_support {
namespace {
// Answers HTTP/1.1 requests on one background thread, one connection after another, so a slow
// handler delays the next client. A constructor ends in Start, which binds a port and launches
// Serve; Serve accepts, does the TLS handshake if tls_ is set, and passes the connection to
// Answer. Answer reads and parses the head, records the request, calls the handler and writes the
// reply; its result decides whether Serve closes the connection or holds it. The test's threads
// and the server thread share handler_ and received_ under mutex_, while stopping_ and requests_
// are atomic.
const char* ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

LoopbackHttpServer::Request ParseHead(const std::string& head) {
  LoopbackHttpServer::Request r;
  size_t lineStart = 0;
  for (bool first = true; lineStart < head.size(); first = false) {
    size_t lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    const std::string_view line(head.data() + lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (line.empty()) break;
    if (first) {
      // "GET /x HTTP/1.1" gives a = 3 and b = 6, so the target is the 2 characters from 4. Without
      // a second space the length is huge and substr clamps it to the rest of the line.
      const size_t a = line.find(' '), b = line.find(' ', a + 1);
      r.method = std::string(line.substr(0, a));
      if (a != std::string_view::npos) r.target = std::string(line.substr(a + 1, b - a - 1));
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      r.headers.emplace_back(Lower(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
  }
  return r;
}

// The caller owns the returned context. The chain file must be PEM, and SSL_CTX_free accepts the
// null left by a failed SSL_CTX_new.
SSL_CTX* MakeServerContext(const ServerCertificate& tls) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, tls.certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(ctx);
    throw std::runtime_error("LoopbackHttpServer: cannot use the TLS certificate " + tls.certFile);
  }
  return ctx;
}
}  // namespace

// One accepted connection, plain or TLS.
struct LoopbackHttpServer::Connection {
  // A plain handle without a destructor: copying it shares the socket, and exactly one copy may be
  // closed.
  int fd = -1;
  SSL* ssl = nullptr;

  // Reads up to size bytes; <= 0 at the end, on an error or after a second without data.
  long Read(char* data, size_t size) {
    // No poll here, because OpenSSL may already hold decrypted bytes that the socket no longer
    // shows; the one-second limit comes from the SO_RCVTIMEO set in Serve.
    if (ssl) return SSL_read(ssl, data, static_cast<int>(size));
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) return -1;
    return ::recv(fd, data, size, 0);
  }
  void Write(const std::string& data) {
    size_t sent = 0;
    // A send may take only part: if 4096 of 10000 bytes go out, the next round starts at 4096 with
    // 5904 left. On failure the rest is dropped, since the client is gone or stalled.
    while (sent < data.size()) {
      const long n = ssl ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                         : ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
  void Close() {
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    ::close(fd);
  }
};

std::string LoopbackHttpServer::Request::Header(std::string_view name) const {
  const std::string lower = Lower(name);
  // The first match wins when a header was sent twice.
  for (const auto& [n, v] : headers)
    if (n == lower) return v;
  return {};
}

LoopbackHttpServer::LoopbackHttpServer(Reply reply, std::chrono::milliseconds lifetime)
    : LoopbackHttpServer(Handler([reply = std::move(reply)](const Request&) { return reply; }), lifetime) {}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::chrono::milliseconds lifetime)
    : handler_(std::move(handler)) {
  Start(lifetime);
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const ServerCertificate& tls,
                                       std::chrono::milliseconds lifetime)
    : tls_(MakeServerContext(tls)), handler_(std::move(handler)) {
  // The destructor does not run for an object whose constructor throws, so the context has to be
  // freed here.
  try {
    Start(lifetime);
  } catch (...) {
    SSL_CTX_free(tls_);
    throw;
  }
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  // Join comes before the descriptor and context are released, because Serve uses both until it
  // returns. It is also needed when the lifetime has already ended the loop.
  thread_.join();
  ::close(listenFd_);
  SSL_CTX_free(tls_);
}

void LoopbackHttpServer::Start(std::chrono::milliseconds lifetime) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) throw std::runtime_error("LoopbackHttpServer: no socket");
  const int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so tests can run side by side; getsockname below
  // reads back which one it chose.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("LoopbackHttpServer: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  // Started last, so the thread finds listenFd_ and port_ already set. The lifetime counts from
  // here, not from the first request.
  thread_ = std::thread([this, until = std::chrono::steady_clock::now() + lifetime] { Serve(until); });
}

void LoopbackHttpServer::SetReply(Reply reply) {
  SetHandler([reply = std::move(reply)](const Request&) { return reply; });
}

void LoopbackHttpServer::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  // Applies to requests whose handler Answer has not yet copied; one already being answered keeps
  // the old handler.
  handler_ = std::move(handler);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void LoopbackHttpServer::Serve(std::chrono::steady_clock::time_point until) {
  // A client that goes away mid-reply must not end the test process: TLS writes cannot say
  // MSG_NOSIGNAL, so this thread takes no SIGPIPE at all.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  std::vector<Connection> held;  // connections of hanging replies, closed when the server stops
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 20 ms wait bounds how late the loop notices stopping_ or the end of the lifetime while
    // no client connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    Connection c{::accept(listenFd_, nullptr, nullptr), nullptr};
    if (c.fd < 0) continue;
    if (tls_) {
      // A second for the handshake and each read, so a client that stalls cannot stop the loop.
      const timeval second{1, 0};
      ::setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
      ::setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
      c.ssl = SSL_new(tls_);
      SSL_set_fd(c.ssl, c.fd);
      if (SSL_accept(c.ssl) != 1) {  // the client refused the certificate, or spoke no TLS
        SSL_free(c.ssl);
        ::close(c.fd);
        continue;
      }
    }
    if (Answer(c))
      c.Close();
    else
      held.push_back(c);
  }
  for (Connection& c : held) c.Close();
}

bool LoopbackHttpServer::Answer(Connection& connection) {
  // Read the request head (bounded: a test request is small).
  std::string head;
  char buf[16 * 1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 64 * 1024) {
    const long n = connection.Read(buf, sizeof buf);
    // A client that leaves or stalls before the blank line is neither counted nor recorded, and
    // true makes Serve close it.
    if (n <= 0) return true;
    head.append(buf, static_cast<size_t>(n));
  }
  // The + 2 keeps the line break that ends the last header line and leaves out the blank line.
  Request request = ParseHead(head.substr(0, head.find("\r\n\r\n") + 2));
  request.raw = head;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    received_.push_back(request);
    // Copied so that the handler runs without the lock and may itself call SetHandler or
    // received(), which take the same mutex.
    handler = handler_;
  }
  // Counted after the request is stored, so a test that sees requests() reach n finds at least n
  // entries in received().
  ++requests_;
  const Reply reply = handler(request);
  // A hanging request has been recorded and counted by now; only its reply is withheld.
  if (reply.hang) return false;
  // Claiming 100 for a 10-byte body makes the client expect 90 bytes that never come before the
  // connection closes.
  const size_t length = reply.declaredLength.value_or(reply.body.size());
  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonOf(reply.status) +
      "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(length) + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  connection.Write(out + "\r\n" + reply.body);
  return true;
}

}  // namespace testing_support
