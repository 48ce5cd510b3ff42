/*
 * A one-connection-at-a-time HTTP server on a kernel-chosen loopback port, used to serve scripted
 * replies. Tests register a Reply per path with Set, build addresses with Url, and read per-path
 * request counts with Hits. A background thread polls the listener, answers each accepted
 * connection in full, then closes it. lock_ guards replies_ and hits_, which the serving thread
 * and test threads share.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the updater's tests: each path answers with a
// scripted reply (status, body, announced length, a cut-off, a slow pace).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace brv::test {

class LoopbackServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    // The Content-Length sent: the body's size by default; nothing for a reply that
    // ends when the connection closes.
    std::optional<size_t> length = std::string::npos;
    size_t send_bytes = std::string::npos;  // the connection closes after this much body
    int pause_ms = 0;                       // pause between blocks of 4 KiB
    std::string headers;                    // further header lines, each ending "\r\n"
  };

  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The port left at 0 lets the kernel pick a free one; getsockname reads it back, so port_ is
    // known before any request.
    socklen_t size = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    ::listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() { Stop(); }

  void Set(const std::string& path, Reply reply) {
    std::lock_guard g(lock_);
    replies_[path] = std::move(reply);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Hits(const std::string& path) {
    std::lock_guard g(lock_);
    return hits_[path];
  }
  // Closes the port: later requests find nobody listening.
  void Stop() {
    // The exchange makes Stop run once, whether a test or the destructor calls it. The thread sees
    // stopped_ within one 100 ms poll, but only after finishing its current reply, so a slow reply
    // delays the join.
    if (stopped_.exchange(true)) return;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

 private:
  void Serve() {
    while (!stopped_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Answer(client);
      ::close(client);
    }
  }

  // The request body is never read. The path is the text between the first two spaces, e.g. "GET
  // /a.zip HTTP/1.1" gives "/a.zip".
  void Answer(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Reply reply;
    {
      std::lock_guard g(lock_);
      // Hits are counted before the lookup, so unset paths count too; those get a 404 with an
      // empty body.
      ++hits_[path];
      auto it = replies_.find(path);
      if (it == replies_.end())
        reply.status = 404;
      else
        reply = it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nConnection: close\r\n" + reply.headers;
    if (reply.length) {
      // With a 10-byte body, npos announces 10, while a length of 20 announces 20 but still sends
      // 10.
      const size_t length = *reply.length == std::string::npos ? reply.body.size() : *reply.length;
      head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head += "\r\n";
    if (!Send(client, head)) return;
    // A send_bytes of 5000 on a 10000-byte body sends blocks of 4096 and 904, then the connection
    // closes.
    const std::string body = reply.body.substr(0, reply.send_bytes);
    for (size_t at = 0; at < body.size(); at += 4096) {
      // The pause also comes before the first block: three blocks at 50 ms take at least 150 ms.
      if (reply.pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(reply.pause_ms));
      if (!Send(client, body.substr(at, 4096))) return;
    }
  }

  static bool Send(int client, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // MSG_NOSIGNAL turns a hung-up client into an error instead of SIGPIPE, and false ends the
      // reply.
      const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopped_{false};
  std::mutex lock_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> hits_;
  std::thread thread_;
};

}  // namespace brv::test
