// The web side of `panelsim live`: the page and its assets from memory, a stream of
// server-sent events (frames, values, log), and the inputs and the record button as JSON posts.
//
// It serves only what is built in. A request whose Host is not the address served, or whose
// Origin is another site's, is refused (403), so a page elsewhere cannot drive the panel even
// through a name that resolves here. Bodies over 16 KiB get 413, bad inputs 400, unknown paths
// 404; none of them reaches the panel.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace panelsim {

class LiveSession;

class LiveServer {
 public:
  LiveServer(LiveSession& session, std::string address);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds the address at `port` (0: a free port); false when it cannot.
  bool bind(int port);
  int port() const { return port_; }
  std::string url() const;
  void serve();  // until stop()
  void stop();

 private:
  bool allowed(const std::string& host, const std::string& origin) const;
  void routes();

  LiveSession& session_;
  std::string address_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<int> streams_{0};
};

}  // namespace panelsim
