/*
 * The constructor binds a loopback socket, learns its port and starts one thread. That thread
 * accepts a single connection, reads until the headers end, stores the request text and then sends
 * the fixed reply. The destructor sets stopping_, wakes the thread and joins it, so neither a
 * silent client queue nor a long delay holds up a test. mu_ guards request_ and stopping_, which
 * both threads touch.
 */
#pragma once
// A one-shot HTTP server on 127.0.0.1 for the website check: answers the first
// request with a fixed response, optionally after a delay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qorvel::test {

class HttpStub {
 public:
  HttpStub(std::string status, std::string body, std::chrono::milliseconds delay = {})
      : status_(std::move(status)), body_(std::move(body)), delay_(delay) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which asks the kernel for a free one; getsockname reads back
    // the number it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(listen_fd_, 4) == 0 &&
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpStub() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopping_ = true;
    }
    // The notification cuts a running delay short, and on Linux the shutdown makes a blocked
    // accept return. Both must come before join, or a stub nobody called would hang here.
    cv_.notify_all();
    ::shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    ::close(listen_fd_);
  }
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string request() {
    std::lock_guard<std::mutex> lock(mu_);
    return request_;
  }

 private:
  void serve() {
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::string req;
    char buf[1024];
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
    }
    std::unique_lock<std::mutex> lock(mu_);
    // Stored before the reply goes out, so a client that has its answer can read request() at
    // once.
    request_ = req;
    cv_.wait_for(lock, delay_, [this] { return stopping_; });
    lock.unlock();
    std::string resp = "HTTP/1.1 " + status_ + "\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
    ::send(fd, resp.data(), resp.size(), MSG_NOSIGNAL);
    ::close(fd);
  }

  std::string status_, body_;
  std::chrono::milliseconds delay_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::string request_;
};

}  // namespace qorvel::test
