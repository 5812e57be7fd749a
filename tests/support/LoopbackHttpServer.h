// A tiny HTTP server on 127.0.0.1 for tests: answers every request with one canned reply, or
// holds the connection without ever answering. It stops when destroyed, or by itself after its
// lifetime, so a failing test cannot leave it running.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackHttpServer {
 public:
  struct Reply {
    Reply(int status, std::string body, std::optional<size_t> declaredLength = std::nullopt)
        : status(status), body(std::move(body)), declaredLength(declaredLength) {}
    // Reads the request, then never answers.
    static Reply Hang() {
      Reply r(0, "");
      r.hang = true;
      return r;
    }
    int status = 200;
    std::string body;
    std::optional<size_t> declaredLength;  // Content-Length to claim; more than the body truncates it
    bool hang = false;
  };

  explicit LoopbackHttpServer(Reply reply, std::chrono::milliseconds lifetime = std::chrono::seconds(30));
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void SetReply(Reply reply);
  int port() const { return port_; }
  std::string url(const std::string& path = "/remote-config.json") const;
  // Requests received so far.
  int requests() const { return requests_.load(); }

 private:
  void Serve(std::chrono::steady_clock::time_point until);
  void Answer(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  Reply reply_;
  std::thread thread_;
};

}  // namespace testing_support
