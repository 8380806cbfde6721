#include "live/live_server.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <nlohmann/json.hpp>
#include <thread>
#include <type_traits>
#include <variant>

#include "core/excerpt.h"
#include "core/numbers.h"
#include "core/variable_names.h"
#include "core/variable_values.h"
#include "live/live_session.h"
#include "live/page_assets.h"
#include "live/request_guard.h"
#include "scenario/scenario.h"

namespace panelsim {
namespace {

using nlohmann::json;

constexpr std::size_t MaxBody = 16 * 1024;
constexpr int MaxStreams = 4;  // pages open at once; each holds one of the server's threads
constexpr auto NewsWait = std::chrono::milliseconds(500);
constexpr const char* PagePolicy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self'; script-src 'self'; frame-ancestors 'none'";

struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double number(const json& j, const char* key, double lo, double hi) {
  if (!j.contains(key) || !j[key].is_number()) throw BadInput(std::string(key) + ": a number expected");
  const double v = j[key].get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) throw BadInput(std::string(key) + ": out of range");
  return v;
}

long whole(const json& j, const char* key, double lo, double hi) {
  const double v = number(j, key, lo, hi);
  if (v != std::floor(v)) throw BadInput(std::string(key) + ": a whole number expected");
  return static_cast<long>(v);
}

// A panel variable's name a recording can write and its replay read back as that variable: not
// a number (a token), not a host variable's name, not a word YAML reads as something else.
void check_panel_variable_name(const std::string& name) {
  static const char* const YamlWords[] = {"null",  "Null",  "NULL", "~",   "true", "True", "TRUE", "false",
                                          "False", "FALSE", "yes",  "Yes", "YES",  "no",   "No",   "NO",
                                          "on",    "On",    "ON",   "off", "Off",  "OFF",  "y",    "n"};
  double number = 0;
  const bool yaml_word =
      std::any_of(std::begin(YamlWords), std::end(YamlWords), [&](const char* w) { return name == w; });
  if (parse_number(name, number) || host_variable_named(name) != nullptr || yaml_word) {
    throw BadInput("name: '" + excerpt(name) + "' is read back as something else than a panel variable so named");
  }
}

// {"do": "press", "x": 10, "y": 20} and the like; see live.js. Values are checked as a
// scenario checks them, so that what live takes its recording's replay takes too.
LiveInput parse_input(const json& j) {
  if (!j.is_object() || !j.contains("do") || !j["do"].is_string()) throw BadInput("an object with \"do\" expected");
  const std::string what = j["do"];
  if (what == "press")
    return PressInput{static_cast<int>(whole(j, "x", -1e5, 1e5)), static_cast<int>(whole(j, "y", -1e5, 1e5))};
  if (what == "release") return ReleaseInput{};
  if (what == "set" && j.contains("variable")) {
    // By name in the variable's unit, by token number the host's value, as on a command line.
    if (!j["variable"].is_string()) throw BadInput("variable: a name or token expected");
    const std::string variable = j["variable"];
    if (variable.empty() || variable.size() > 63) throw BadInput("variable: 1 to 63 characters");
    try {
      return std::visit(
          [](const auto& step) -> LiveInput {
            using S = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<S, NamedStep>) {
              check_panel_variable_name(step.name);
              return step;
            } else if constexpr (std::is_same_v<S, SetStep>) {
              return step;
            } else {
              throw BadInput("not a variable");
            }
          },
          setting_step(variable, number(j, "value", -1e300, 1e300)));
    } catch (const std::invalid_argument& e) {
      throw BadInput(e.what());
    }
  }
  if (what == "set") {
    const SetStep set{static_cast<std::uint32_t>(whole(j, "token", 1, 4294967295.0)),
                      number(j, "value", -1e300, 1e300)};
    if (auto problem = token_value_problem(set.token, set.value)) throw BadInput(*problem);
    return set;
  }
  if (what == "named") {
    if (!j.contains("name") || !j["name"].is_string()) throw BadInput("name: a string expected");
    const std::string name = j["name"];
    if (name.empty() || name.size() > 63) throw BadInput("name: 1 to 63 characters");
    check_panel_variable_name(name);
    return NamedStep{name, static_cast<std::int32_t>(whole(j, "value", -2147483648.0, 2147483647.0))};
  }
  if (what == "fail") {
    if (!j.contains("on") || !j["on"].is_boolean()) throw BadInput("on: true or false expected");
    return FailStep{static_cast<std::uint32_t>(whole(j, "code", 1, 4294967295.0)), j["on"].get<bool>()};
  }
  if (what == "brightness") return BrightnessStep{number(j, "value", 0, 1)};
  if (what == "pause") {
    if (!j.contains("on") || !j["on"].is_boolean()) throw BadInput("on: true or false expected");
    return PauseInput{j["on"].get<bool>()};
  }
  if (what == "step") return StepInput{};
  if (what == "speed") return SpeedInput{number(j, "value", 0.25, 8)};
  throw BadInput("unknown input \"" + excerpt(what) + "\"");
}

void text_reply(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

constexpr auto Slice = std::chrono::milliseconds(100);  // every wait checks for the server's end this often
constexpr auto WriteTime = std::chrono::seconds(5);     // a reader that takes nothing for this long is dropped

// A connection as cpp-httplib reads and writes it: the head bounded in size, lines and time
// (HeadScanner), the body within the same time, writes within WriteTime, and every wait given
// up once the server stops.
class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(int sock, const std::atomic<bool>& stopping)
      : sock_(sock), stopping_(stopping), read_until_(std::chrono::steady_clock::now() + HeadTime) {}

  bool is_readable() const override { return wait(POLLIN, read_until_); }
  bool is_writable() const override { return wait(POLLOUT, std::chrono::steady_clock::now() + WriteTime); }

  ssize_t read(char* ptr, std::size_t size) override {
    if (head_.state() == HeadScanner::State::TooLong || head_.state() == HeadScanner::State::TooManyLines) return -1;
    if (!wait(POLLIN, read_until_)) return -1;
    const ssize_t n = recv(sock_, ptr, size, 0);
    if (n > 0) {
      const HeadScanner::State state = head_.feed(ptr, static_cast<std::size_t>(n));
      if (state == HeadScanner::State::TooLong || state == HeadScanner::State::TooManyLines) return -1;
    }
    return n;
  }

  ssize_t write(const char* ptr, std::size_t size) override {
    std::size_t sent = 0;
    while (sent < size) {
      if (!wait(POLLOUT, std::chrono::steady_clock::now() + WriteTime)) return -1;
      const ssize_t n = send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      sent += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 0; }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 0; }
  socket_t socket() const override { return sock_; }

 private:
  // Waits in slices for `events` until `until`; false at the deadline or the server's end.
  bool wait(short events, std::chrono::steady_clock::time_point until) const {
    for (;;) {
      if (stopping_) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{sock_, events, 0};
      const int ready = poll(&p, 1, static_cast<int>(std::min(left, Slice).count()));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  int sock_;
  const std::atomic<bool>& stopping_;
  std::chrono::steady_clock::time_point read_until_;
  HeadScanner head_;
};

// cpp-httplib's task queue, bounded: MostConnections at once, busy or waiting; past them a
// connection is turned away at once (by the accepting thread, which marks it so).
thread_local bool turning_away = false;

class BoundedQueue : public httplib::TaskQueue {
 public:
  explicit BoundedQueue(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  }
  void enqueue(std::function<void()> job) override {
    {
      std::lock_guard lock(mutex_);
      if (busy_ + jobs_.size() < static_cast<std::size_t>(MostConnections)) {
        jobs_.push_back(std::move(job));
        ready_.notify_one();
        return;
      }
    }
    turning_away = true;
    job();  // closes the connection at once (BoundedServer)
    turning_away = false;
  }
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
      }
      job();
      std::lock_guard lock(mutex_);
      --busy_;
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::size_t busy_ = 0;
  bool done_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

// cpp-httplib's server with each connection read and written through a GuardedStream: one
// request, then the connection is closed.
class BoundedServer : public httplib::Server {
 public:
  std::atomic<bool> stopping{false};

 private:
  bool process_and_close_socket(socket_t sock) override {
    bool ok = false;
    if (turning_away) {
      static constexpr char Busy[] =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)!send(sock, Busy, sizeof Busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } else {
      GuardedStream stream(sock, stopping);
      bool closed = false;
      ok = process_request(stream, true, closed, nullptr);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
  }
};

std::string asset_type(const std::string& path) {
  auto ends = [&](const char* ext) {
    const std::string e = ext;
    return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  return "application/octet-stream";
}

LiveServer::LiveServer(LiveSession& session, std::string address)
    : session_(session),
      address_(std::move(address)),
      token_(new_session_token()),
      server_(std::make_unique<BoundedServer>()) {
  // A thread for each connection let in, so that slow ones hold up none of the others.
  server_->new_task_queue = [] { return new BoundedQueue(MostConnections); };
  routes();
}

LiveServer::~LiveServer() { stop(); }

bool LiveServer::bind(int port) {
  if (port == 0) {
    port_ = server_->bind_to_any_port(address_);
  } else {
    port_ = server_->bind_to_port(address_, port) ? port : -1;
  }
  return port_ > 0;
}

std::string LiveServer::url() const {
  const bool v6 = address_.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(port_) + "/?token=" + token_;
}

void LiveServer::start() {
  serving_ = std::thread([this] {
    server_->listen_after_bind();
    std::lock_guard lock(served_mutex_);
    served_ = true;
    served_changed_.notify_all();
  });
}

// httplib's stop() does nothing until its loop has begun, and a Ctrl-C soon after the start
// can come before the serving thread has even run: it is asked once that loop runs.
void LiveServer::stop() {
  server_->stopping = true;
  if (!serving_.joinable()) return;
  {
    std::unique_lock lock(served_mutex_);
    while (!served_ && !server_->is_running()) served_changed_.wait_for(lock, std::chrono::milliseconds(1));
    if (!served_) server_->stop();
  }
  serving_.join();
}

std::string LiveServer::cookie_name() const { return "panelsim_live_" + std::to_string(port_); }

bool LiveServer::holder(const httplib::Request& req) const {
  return same_token(req.get_param_value("token"), token_) ||
         same_token(cookie_value(req.get_header_value("Cookie"), cookie_name()), token_);
}

void LiveServer::routes() {
  httplib::Server& s = *server_;
  s.set_payload_max_length(MaxBody);
  s.set_tcp_nodelay(true);  // a frame leaves at once, not with the next one
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!own_address(req.get_header_value("Host"), req.get_header_value("Origin"), address_, port_)) {
      text_reply(res, 403, "refused: this panel serves only pages of its own address");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!holder(req)) {
      text_reply(res, 403, "refused: open the address panelsim live printed, with its token");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The page keeps the token as a cookie of this port's own, sent only by its own pages.
    if (req.has_param("token")) {
      res.set_header("Set-Cookie", cookie_name() + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    text_reply(res, 500, "internal error");
  });

  for (const PageAsset& asset : page_assets()) {
    const auto serve_asset = [&asset](const httplib::Request&, httplib::Response& res) {
      res.set_content(asset.bytes.data(), asset.bytes.size(), asset_type(asset.path).c_str());
      res.set_header("Content-Security-Policy", PagePolicy);
      res.set_header("X-Content-Type-Options", "nosniff");
      res.set_header("Cache-Control", "no-store");
    };
    s.Get(asset.path, serve_asset);
    if (asset.path == "/index.html") s.Get("/", serve_asset);
  }

  s.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    if (streams_.fetch_add(1) >= MaxStreams) {
      --streams_;
      text_reply(res, 503, "too many pages open on this panel");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    auto cursor = std::make_shared<NewsCursor>();
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor](std::size_t, httplib::DataSink& sink) {
          if (server_->stopping) return false;
          std::optional<std::string> news = session_.news(*cursor, NewsWait);
          if (!news) return false;
          if (news->empty()) *news = ": still here\n\n";  // finds out when the page has gone
          return sink.is_writable() && sink.write(news->data(), news->size());
        },
        [this](bool) { --streams_; });
  });

  s.Post("/api/input", [this](const httplib::Request& req, httplib::Response& res) {
    try {
      const json j = json::parse(req.body);
      const long id = j.is_object() && j.contains("id") && j["id"].is_number_integer() ? j["id"].get<long>() : 0;
      LiveInput input = parse_input(j);
      if (auto problem = session_.refusal(input)) throw BadInput(*problem);
      session_.submit(std::move(input), id);
      res.status = 204;
    } catch (const json::exception&) {
      text_reply(res, 400, "not JSON");
    } catch (const BadInput& e) {
      text_reply(res, 400, e.what());
    }
  });

  s.Post("/api/record", [this](const httplib::Request&, httplib::Response& res) {
    try {
      const auto [path, text] = session_.record();
      res.set_content(json{{"path", path}, {"scenario", text}}.dump(), "application/json");
    } catch (const std::exception& e) {
      text_reply(res, 500, e.what());
    }
  });
}

}  // namespace panelsim
