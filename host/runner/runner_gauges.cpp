#include "runner_gauges.h"

#include <cstring>

#include "module_error.h"

namespace panelsim::runner {
namespace {

using namespace gauge;

std::pair<int, int> bitmap_size(const std::vector<std::uint8_t>& resource) {
  if (resource.size() < 12) return {0, 0};
  std::int32_t width, height;
  std::memcpy(&width, resource.data() + 4, 4);
  std::memcpy(&height, resource.data() + 8, 4);
  return {width, height < 0 ? -height : height};
}

Sync doing(Action action) {
  Sync s;
  s.action = action;
  return s;
}

}  // namespace

MirroredGauge::MirroredGauge(std::string name, PixelPoint at, Loaded loaded) : name_(std::move(name)), at_(at) {
  const std::size_t n = loaded.elements.size();
  records_.resize(n);
  std::memset(static_cast<void*>(records_.data()), 0, n * sizeof(Record));
  children_.resize(n);
  failures_.resize(n);
  texts_.resize(n);
  draw_.resize(n);
  blanked_.assign(n, false);
  for (BitmapResource& b : loaded.bitmaps) bitmaps_[b.id] = std::move(b.data);

  for (std::size_t i = 0; i < n; ++i) {
    const ElementDescription& d = loaded.elements[i];
    Record& r = records_[i];
    ElementHeader& h = r.header;
    h.kind = d.kind;
    h.bitmap_id = d.bitmap_id;
    h.position = d.position;
    h.pivot = d.pivot;
    h.draw_flags = d.draw_flags;
    for (const FailureEntry& f : d.failures) failures_[i].push_back({f.failure, f.reaction, 0});
    if (!d.failures.empty()) failures_[i].push_back({0, 0, 0});
    h.failures = failures_[i].empty() ? nullptr : failures_[i].data();
    if (d.kind == KindString) {
      StringElement& s = r.string;
      s.box_size = d.box_size;
      s.text_colour = d.text_colour;
      s.back_colour = d.back_colour;
      s.highlight_colour = d.highlight_colour;
      std::memcpy(s.font_name, d.font_name.data(), std::min(d.font_name.size(), sizeof s.font_name - 1));
      s.font_weight = d.font_weight;
      s.font_charset = d.font_charset;
      s.text_format = d.text_format;
      s.max_chars = d.max_chars;
      texts_[i].assign(static_cast<std::size_t>(std::max(d.max_chars, 0)) + 1, '\0');
      s.text = texts_[i].data();
    } else if (d.kind == KindIcon) {
      r.icon.image_count = d.image_count;
    } else if (d.kind == KindMovingImage) {
      r.moving.x_min = d.x_min, r.moving.x_max = d.x_max, r.moving.y_min = d.y_min, r.moving.y_max = d.y_max;
    }
    index_[&h] = static_cast<int>(i);
    if (d.parent >= 0 && static_cast<std::size_t>(d.parent) < i)
      children_[static_cast<std::size_t>(d.parent)].push_back(&h);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (children_[i].empty()) continue;
    children_[i].push_back(nullptr);
    records_[i].header.children = children_[i].data();
  }
  if (n > 0) {
    const auto root = bitmaps_.find(records_[0].header.bitmap_id);
    if (root != bitmaps_.end()) std::tie(width_, height_) = bitmap_size(root->second);
  }
}

void MirroredGauge::apply(const std::vector<ElementState>& states) {
  const std::size_t n = std::min(states.size(), records_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const ElementState& s = states[i];
    Record& r = records_[i];
    r.header.draw_flags = s.draw_flags;
    blanked_[i] = s.blanked;
    draw_[i] = {s.needle_degrees, s.moving_y, s.moving_x};
    if (r.header.kind == KindIcon) r.icon.source.value.whole = s.icon_image;
    if (r.header.kind == KindString) {
      std::vector<char>& text = texts_[i];
      const std::size_t length = std::min(s.text.size(), text.size() - 1);
      std::memcpy(text.data(), s.text.data(), length);
      text[length] = '\0';
    }
  }
}

GaugeView MirroredGauge::view(double brightness) const {
  GaugeView v;
  v.name = name_;
  v.at = at_;
  v.width = width_;
  v.height = height_;
  v.input.root = records_.empty() ? nullptr : &records_[0].header;
  v.input.brightness = brightness;
  v.input.state = [this](const ElementHeader* e) -> const ElementDrawState* {
    const auto it = index_.find(e);
    return it != index_.end() ? &draw_[static_cast<std::size_t>(it->second)] : nullptr;
  };
  v.input.blanked = [this](const ElementHeader* e) {
    const auto it = index_.find(e);
    return it != index_.end() && blanked_[static_cast<std::size_t>(it->second)];
  };
  v.input.bitmap = [this](std::int32_t id) -> std::span<const std::uint8_t> {
    const auto it = bitmaps_.find(id);
    if (it == bitmaps_.end()) return {};
    return {it->second.data(), it->second.size()};
  };
  return v;
}

bool RunnerGauges::holds(const std::string& name) const {
  for (const MirroredGauge& g : gauges_) {
    if (g.name() == name) return true;
  }
  return false;
}

void RunnerGauges::add(const std::string& name, const std::string& path, PixelPoint at) {
  if (!client_) client_ = std::make_unique<RunnerClient>(runner_, path);
  gauges_.emplace_back(name, at, client_->load(name, path));
  states_current_ = false;
}

void RunnerGauges::exchange(Sync request, Simulator& simulator, Trace& trace, long update) {
  for (const auto& [token, value] : simulator.variables()) {
    const auto sent = sent_variables_.find(token);
    // Compared as bits: a NaN the scenario set is sent once, and -0 apart from 0.
    if (sent == sent_variables_.end() || std::memcmp(&sent->second, &value, sizeof value) != 0) {
      request.variables.push_back({token, value});
      sent_variables_[token] = value;
    }
  }
  for (const auto& [name, value] : simulator.named_variables()) {
    const auto sent = sent_named_.find(name);
    if (sent == sent_named_.end() || sent->second != value) {
      request.named.push_back({name, value});
      sent_named_[name] = value;
    }
  }
  request.failures = std::move(pending_failures_);
  pending_failures_.clear();

  const Synced reply = client_->sync(request);
  for (const RowEntry& row : reply.rows) {
    const std::string& gauge = row.gauge < gauges_.size() ? gauges_[row.gauge].name() : std::string();
    trace.add({update, gauge, row.element, row.event, row.value, row.detail});
  }
  for (const KeyEntry& key : reply.keys) simulator.key_event(key.id, key.parameter);
  for (const NamedChange& n : reply.named) {
    simulator.set_named(n.name, n.value);
    sent_named_[n.name] = n.value;
  }
  // Key events change host variables on both sides alike: nothing to send back.
  for (const auto& [token, value] : simulator.variables()) sent_variables_[token] = value;
  if (request.want_states) {
    if (reply.states.size() != gauges_.size()) {
      throw ModuleError(gauges_.front().name(), "the runner's reply holds states of " +
                                                    std::to_string(reply.states.size()) + " gauges, not " +
                                                    std::to_string(gauges_.size()));
    }
    for (std::size_t i = 0; i < gauges_.size(); ++i) gauges_[i].apply(reply.states[i]);
    states_current_ = true;
  } else if (request.action != Action::None) {
    states_current_ = false;
  }
}

void RunnerGauges::start(Simulator& simulator, Trace& trace, long update) {
  exchange(doing(Action::Start), simulator, trace, update);
}

void RunnerGauges::tick(Simulator& simulator, Trace& trace, long update) {
  exchange(doing(Action::Update), simulator, trace, update);
}

void RunnerGauges::press(Simulator& simulator, Trace& trace, long update, const std::string& gauge, int x, int y) {
  Sync request = doing(Action::Press);
  request.press_gauge = gauge;
  request.press_x = x;
  request.press_y = y;
  exchange(std::move(request), simulator, trace, update);
}

void RunnerGauges::release(Simulator& simulator, Trace& trace, long update) {
  exchange(doing(Action::Release), simulator, trace, update);
}

void RunnerGauges::stop(Simulator& simulator, Trace& trace, long update) {
  exchange(doing(Action::Stop), simulator, trace, update);
}

void RunnerGauges::set_failure(std::uint32_t code, bool active) {
  pending_failures_.push_back({code, active});
  states_current_ = false;
}

std::vector<GaugeView> RunnerGauges::views(Simulator& simulator, Trace& trace, long update, double brightness) {
  if (!states_current_) {
    Sync request = doing(Action::None);
    request.want_states = true;
    exchange(std::move(request), simulator, trace, update);
  }
  std::vector<GaugeView> list;
  for (const MirroredGauge& g : gauges_) list.push_back(g.view(brightness));
  return list;
}

RemoteGaugesFactory runner_factory(const std::string& runner) {
  return [runner]() -> std::unique_ptr<RemoteGauges> { return std::make_unique<RunnerGauges>(runner); };
}

}  // namespace panelsim::runner
