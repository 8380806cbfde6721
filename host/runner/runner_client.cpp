/*
 * Every exchange with the runner takes the same path: send encodes and writes the request, receive
 * reads and decodes one frame, and answer sorts the reply into the wanted kind, a Fault or a
 * mistake. load and info go through ask, which joins the three; sync repeats receive until
 * something other than Reports comes. The constructor must have accepted the Hello before any of
 * them can run. Errors of the child process or the protocol are turned into ModuleError here, and
 * once the runner has timed out, garbled a reply or ended, it is finished and not started again.
 */
#include "runner/runner_client.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "core/excerpt.h"
#include "core/host_table.h"
#include "core/module_error.h"
#include "runner/runner_ahead.h"

namespace panelsim::runner {

namespace {

// A day: far past any reply, and well inside what the clocks' arithmetic holds.
constexpr double MostReplySeconds = 24 * 60 * 60;

}  // namespace

Timeouts timeouts_from_environment() {
  Timeouts t;
  const char* text = std::getenv("PANELSIM_RUNNER_TIMEOUT");
  // Unset and empty both keep the default. Otherwise the whole text must be the number: "2.5"
  // gives 2500 ms, while "20s" leaves `end` at the "s" and is refused.
  if (text == nullptr || *text == '\0') return t;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // The range as a comparison that a NaN fails too.
  if (end == text || *end != '\0' || !(seconds >= 0.001 && seconds <= MostReplySeconds)) {
    throw ModuleError("PANELSIM_RUNNER_TIMEOUT=" + excerpt(text),
                      "not a number of seconds from 0.001 to " + std::to_string(static_cast<long>(MostReplySeconds)) +
                          " (how long a reply of the runner may take, " + std::to_string(t.reply.count() / 1000) +
                          " s when unset)");
  }
  // Cut to whole milliseconds, so 1.2345 becomes 1234 ms; the lower limit of 0.001 keeps the
  // result from being 0, which would time out every reply.
  t.reply = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return t;
}

RunnerClient::RunnerClient(const std::string& runner, const std::string& subject, Timeouts timeouts)
    : first_module_(subject), reply_timeout_(timeouts.reply) {
  try {
    child_ = start_runner(locate_runner(runner));
  } catch (const ChildError& e) {
    throw ModuleError(subject, e.what());
  }
  // A throw from here on leaves the constructor unfinished, so ~RunnerClient does not run and no
  // Quit is sent; only the members, child_ among them, are destroyed.
  const Message hello = receive(timeouts.start, subject, "sent no Hello");
  const auto* h = std::get_if<Hello>(&hello);
  if (h == nullptr) {
    throw ModuleError(subject, std::string("the runner's first message is a ") + kind_name(hello) + ", not a Hello");
  }
  // Checked ahead of the version, which means nothing in the Hello of some other program.
  if (h->magic != Magic) {
    char magic[64];
    std::snprintf(magic, sizeof magic, "0x%08X, not 0x%08X", h->magic, Magic);
    throw ModuleError(subject, std::string("the runner's Hello has the magic number ") + magic +
                                   ": that program is no panelsim runner");
  }
  if (h->version != Version) {
    throw ModuleError(subject, "the runner speaks protocol version " + std::to_string(h->version) + ", this panelsim " +
                                   std::to_string(Version) + " (rebuild both: scripts/build)");
  }
}

RunnerClient::~RunnerClient() {
  if (!child_) return;
  try {
    // A courtesy with half a second to be taken. A ChildError must not leave here: a destructor is
    // noexcept by default, so it would end the whole process.
    const std::vector<std::uint8_t> quit = encode(Quit{});
    child_->write_all(quit.data(), quit.size(), Clock::now() + std::chrono::milliseconds(500));
  } catch (const ChildError&) {
    // Gone already: it is reaped below all the same.
  }
  child_->finish(std::chrono::milliseconds(3000));
}

Loaded RunnerClient::load(const std::string& path, const std::string& gauge) {
  Loaded reply = ask<Loaded>(Load{path, gauge}, path);
  // Only a client made with an empty subject gets its name here, from its first successful load;
  // sync uses it for its errors, since a Sync belongs to no single module.
  if (first_module_.empty()) first_module_ = path;
  return reply;
}

Synced RunnerClient::sync(const Sync& request, const std::function<void(const ReportList&)>& part) {
  send(request, first_module_);
  for (;;) {
    // Each message gets a fresh time limit, so with 20 s a Sync that sends two parts may take up
    // to 60 s in all. `part` must be done with the reports when it returns, because the next
    // receive overwrites body_.
    Message reply = receive(reply_timeout_, first_module_, "gave no reply");
    const auto* reports = std::get_if<Reports>(&reply);
    if (reports == nullptr) return answer<Synced>(request, std::move(reply), first_module_);
    part(reports->reports);
  }
}

std::string RunnerClient::info(const std::string& path) { return ask<InfoText>(Info{path}, path).text; }

namespace {

// A module's fault names its file; the runner's own is "panelsim runner: what", told about the
// module it was serving, or (from an older runner) "FILE: what".
ModuleError fault_error(const Fault& fault, const std::string& subject) {
  const std::string& line = fault.line;
  // For file "a.gau" the line must start with the 7 characters "a.gau: "; they are cut off because
  // the file is handed to ModuleError separately.
  if (!fault.file.empty() && line.compare(0, fault.file.size() + 2, fault.file + ": ") == 0) {
    return ModuleError(fault.file, line.substr(fault.file.size() + 2), fault.routine);
  }
  // Tested before the split at a colon below, which would otherwise take "panelsim runner" for the
  // file's name.
  constexpr std::string_view Own = "panelsim runner: ";
  if (line.compare(0, Own.size(), Own) == 0) return ModuleError(subject, "the runner: " + line.substr(Own.size()));
  // The space matters: in "C:\a.gau: text" the drive's colon is passed over and the cut falls
  // after the file name.
  const auto colon = line.find(": ");
  if (colon == std::string::npos) return ModuleError(subject, line);
  return ModuleError(line.substr(0, colon), line.substr(colon + 2));
}

std::string seconds(std::chrono::milliseconds t) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(t.count()) / 1000);
  return text;
}

}  // namespace

void RunnerClient::send(const Message& request, const std::string& subject) {
  const std::vector<std::uint8_t> bytes = encode(request);
  try {
    child_->write_all(bytes.data(), bytes.size(), Clock::now() + reply_timeout_);
  } catch (const ChildError&) {
    // ended() does not return. It looks at the exit status first, so a runner that trapped before
    // this request is still told as a trap.
    ended(subject, std::string("before it took its ") + kind_name(request));
  }
}

// The templates can be defined here, outside the header, because they are private and every use of
// them is in this file.
template <typename Reply>
Reply RunnerClient::ask(const Message& request, const std::string& subject) {
  send(request, subject);
  return answer<Reply>(request, receive(reply_timeout_, subject, "gave no reply"), subject);
}

template <typename Reply>
Reply RunnerClient::answer(const Message& request, Message reply, const std::string& subject) {
  if (const auto* fault = std::get_if<Fault>(&reply)) throw fault_error(*fault, subject);
  if (auto* wanted = std::get_if<Reply>(&reply)) return std::move(*wanted);
  throw ModuleError(subject,
                    std::string("the runner answered a ") + kind_name(request) + " with a " + kind_name(reply));
}

Message RunnerClient::receive(std::chrono::milliseconds timeout, const std::string& subject, const char* silent) {
  // One deadline covers the header and the body together, so a runner that stalls halfway through
  // a reply gets no extra time.
  const auto deadline = Clock::now() + timeout;
  std::uint8_t header[4];
  try {
    if (!child_->read_exact(header, sizeof header, deadline)) ended(subject, "");
    const std::uint32_t size = frame_length(header);
    // Grown only: a reply's pages are not mapped and cleared again at every Sync.
    if (body_.size() < size) body_.resize(size);
    if (!child_->read_exact(body_.data(), size, deadline)) ended(subject, "inside a reply");
    return decode(body_.data(), size, DecodeReports::InPlace);
  } catch (const ProtocolError& e) {
    // The runner cannot be used further: after a bad frame, nothing tells where the next one
    // starts.
    child_->finish(std::chrono::milliseconds(0));
    throw ModuleError(subject, std::string("the runner's reply is garbled: ") + e.what());
  } catch (const ChildTimeout& e) {
    // Finished without waiting, or a late reply could be read as the answer to the next request.
    child_->finish(std::chrono::milliseconds(0));
    // Only the replies' limit is the user's to set; Wine's start is given a minute.
    const bool reply = timeout == reply_timeout_;
    throw ModuleError(subject, std::string("the runner ") + silent + " within " + seconds(timeout) + " s" +
                                   (reply ? " (PANELSIM_RUNNER_TIMEOUT sets the limit)" : ""));
  } catch (const ChildError& e) {
    ended(subject, std::string("as ") + e.what());
  }
}

void RunnerClient::ended(const std::string& subject, const std::string& when) {
  // Must come before exit_status() is asked; it gives the runner up to 2 s to end.
  const std::string how = child_->finish(std::chrono::milliseconds(2000));
  if (child_->exit_status() == TrapStatus) {
    // The runner's trap has said on stderr which service the module called.
    std::fflush(stderr);
    // _Exit runs no destructors and flushes no streams, hence the fflush above.
    std::_Exit(TrapExitCode);
  }
  const std::string at = when.empty() ? std::string() : " " + when;
  if (child_->exit_status() == AbortStatus) {
    throw ModuleError(subject, "the runner was aborted" + at +
                                   " (exit status 3: the C run time's abort, called by the module's code or the "
                                   "runner's)");
  }
  throw ModuleError(subject, "the runner ended" + at + " (" + how + ")");
}

}  // namespace panelsim::runner
