// A tiny HTTP server on 127.0.0.1 for tests, plain or over TLS: answers every request with a canned
// reply or with what a handler makes of the request, records what it was sent, and can hold a
// connection without ever answering. It stops when destroyed, or by itself after its lifetime, so
// a failing test cannot leave it running.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/types.h>

namespace testing_support {

struct ServerCertificate;

class LoopbackHttpServer {
 public:
  // One request as it arrived.
  struct Request {
    std::string method;
    std::string target;                                        // path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
    // Every byte read on the connection before the answer went out: the head up to its blank line
    // and whatever arrived with it. A client writes a request at once, so a header or a second
    // request line smuggled into it shows here.
    std::string raw;
    // The value of the header named name (any case), or "" when it was not sent.
    std::string Header(std::string_view name) const;
  };
  struct Reply {
    Reply(int status, std::string body, std::optional<size_t> declaredLength = std::nullopt)
        : status(status), body(std::move(body)), declaredLength(declaredLength) {}
    // Reads the request, then never answers.
    static Reply Hang() {
      Reply r(0, "");
      r.hang = true;
      return r;
    }
    // Adds a header to the reply.
    Reply& With(std::string name, std::string value) {
      headers.emplace_back(std::move(name), std::move(value));
      return *this;
    }
    int status = 200;
    std::string body;
    std::optional<size_t> declaredLength;  // Content-Length to claim; more than the body truncates it
    bool hang = false;
    std::vector<std::pair<std::string, std::string>> headers;  // beside Content-Type and Content-Length
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit LoopbackHttpServer(Reply reply, std::chrono::milliseconds lifetime = std::chrono::seconds(30));
  explicit LoopbackHttpServer(Handler handler, std::chrono::milliseconds lifetime = std::chrono::seconds(30));
  // Speaks TLS with the given certificate: its url() is https://.
  LoopbackHttpServer(Handler handler, const ServerCertificate& tls,
                     std::chrono::milliseconds lifetime = std::chrono::seconds(30));
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void SetReply(Reply reply);
  void SetHandler(Handler handler);
  int port() const { return port_; }
  std::string url(const std::string& path = "/remote-config.json") const;
  // Requests received so far (a connection whose request never arrived is none).
  int requests() const { return requests_.load(); }
  std::vector<Request> received() const;

 private:
  struct Connection;
  void Start(std::chrono::milliseconds lifetime);  // listens and starts the accept loop
  void Serve(std::chrono::steady_clock::time_point until);
  // Reads one request and answers it; false when the connection is to be held open.
  bool Answer(Connection& connection);

  SSL_CTX* tls_ = nullptr;  // null: plain HTTP
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<Request> received_;
  std::thread thread_;
};

}  // namespace testing_support
