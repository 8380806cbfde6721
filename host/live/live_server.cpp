#include "live/live_server.h"

#include <httplib.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "live/live_session.h"
#include "live/page_assets.h"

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

// {"do": "press", "x": 10, "y": 20} and the like; see live.js.
LiveInput parse_input(const json& j) {
  if (!j.is_object() || !j.contains("do") || !j["do"].is_string()) throw BadInput("an object with \"do\" expected");
  const std::string what = j["do"];
  if (what == "press")
    return PressInput{static_cast<int>(whole(j, "x", -1e5, 1e5)), static_cast<int>(whole(j, "y", -1e5, 1e5))};
  if (what == "release") return ReleaseInput{};
  if (what == "set")
    return SetStep{static_cast<std::uint32_t>(whole(j, "token", 1, 4294967295.0)), number(j, "value", -1e300, 1e300)};
  if (what == "named") {
    if (!j.contains("name") || !j["name"].is_string()) throw BadInput("name: a string expected");
    const std::string name = j["name"];
    if (name.empty() || name.size() > 63) throw BadInput("name: 1 to 63 characters");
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
  throw BadInput("unknown input \"" + what + "\"");
}

void text_reply(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

}  // namespace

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
    : session_(session), address_(std::move(address)), server_(std::make_unique<httplib::Server>()) {
  routes();
}

LiveServer::~LiveServer() = default;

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
  return "http://" + (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(port_) + "/";
}

void LiveServer::serve() { server_->listen_after_bind(); }
void LiveServer::stop() { server_->stop(); }

bool LiveServer::allowed(const std::string& host, const std::string& origin) const {
  const std::string port = ":" + std::to_string(port_);
  std::vector<std::string> hosts;
  hosts.push_back((address_.find(':') != std::string::npos ? "[" + address_ + "]" : address_) + port);
  if (address_ == "127.0.0.1" || address_ == "::1") hosts.push_back("localhost" + port);
  const auto known = [&](const std::string& h) { return std::find(hosts.begin(), hosts.end(), h) != hosts.end(); };
  if (!known(host)) return false;
  return origin.empty() || (origin.rfind("http://", 0) == 0 && known(origin.substr(7)));
}

void LiveServer::routes() {
  httplib::Server& s = *server_;
  s.set_payload_max_length(MaxBody);
  s.set_read_timeout(std::chrono::seconds(5));
  s.set_keep_alive_timeout(1);  // idle connections do not hold up Ctrl-C
  s.set_tcp_nodelay(true);      // a frame leaves at once, not with the next one
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (allowed(req.get_header_value("Host"), req.get_header_value("Origin")))
      return httplib::Server::HandlerResponse::Unhandled;
    text_reply(res, 403, "refused: this panel serves only pages of its own address");
    return httplib::Server::HandlerResponse::Handled;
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
      session_.submit(parse_input(j), id);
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
