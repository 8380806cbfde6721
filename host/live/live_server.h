// The web side of `panelsim live`: the page and its assets from memory, a stream of
// server-sent events (frames, values, log), and the inputs and the record button as JSON posts.
//
// It serves only what is built in, and only to the holder of the session's token: the address
// it prints carries it (?token=...), and the page keeps it as a cookie named for this port
// (HttpOnly, SameSite=Strict), so another site's page, which can send requests here but holds
// no token, gets 403 for the stream and every input alike. A request whose Host is not the
// address served, or whose Origin is another site's, is refused (403) too. Bodies over 16 KiB
// get 413, bad inputs 400, unknown paths 404; none of them reaches the panel. The bounds on
// requests, connections and waits are in request_guard.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
struct Request;
}

namespace panelsim {

class LiveSession;
class BoundedServer;

class LiveServer {
 public:
  LiveServer(LiveSession& session, std::string address);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds the address at `port` (0: a free port); false when it cannot.
  bool bind(int port);
  int port() const { return port_; }
  std::string url() const;  // http://127.0.0.1:PORT/?token=...
  void start();             // serves on a thread of its own until stop()
  void stop();              // returns once serving has ended, however soon after start()

 private:
  bool holder(const httplib::Request& req) const;  // of the token, in the address or the cookie
  std::string cookie_name() const;
  void routes();

  LiveSession& session_;
  std::string address_;
  std::string token_;
  int port_ = 0;
  std::unique_ptr<BoundedServer> server_;
  std::atomic<int> streams_{0};
  std::thread serving_;
  std::mutex served_mutex_;
  std::condition_variable served_changed_;
  bool served_ = false;  // the serving loop has returned
};

}  // namespace panelsim
