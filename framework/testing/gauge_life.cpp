/*
 * Plays a table of gauge routines against a header and compares the host calls that each step
 * records with the calls the table expects. For each step, expect_life empties the log, runs one
 * routine, checks the count, and then builds a full HostCall from each table entry. Subjects
 * supplies that call's record address; one instance serves the whole table, so a record learnt in
 * an early step must come back under the same name later.
 */
#include "gauge_life.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace gauge_test {
namespace {

using gauge::GaugeHeader;
using gauge::ModuleVariable;

constexpr std::uint32_t InstallValue = 0xCAFE0001;
constexpr std::uint32_t GenerateValue = 0xCAFE0002;

// Indexed by the numeric value of Routine, so the order must follow the enum.
const char* const routine_names[] = {"query", "install", "initialize", "update", "generate", "draw", "kill"};

void run(RecordingHost& host, GaugeHeader& header, Routine routine) {
  switch (routine) {
    case Routine::Query:
      EXPECT_EQ(header.query(), host.query_result) << "query passes on the host's answer";
      break;
    case Routine::Install:
      header.install(InstallValue);
      break;
    case Routine::Initialize:
      header.initialize();
      break;
    case Routine::Update:
      header.update();
      break;
    case Routine::Generate:
      header.generate(GenerateValue);
      break;
    case Routine::Draw:
      header.draw();
      break;
    case Routine::Kill:
      header.kill();
      break;
  }
}

// For these ops the recorded first pointer is a ModuleVariable, which makes the cast in resolve
// valid.
bool takes_variable(Op op) {
  return op == Op::InitializeVariable || op == Op::BindNamedVariable || op == Op::LookupVariable;
}

// The record each subject stands for, learnt from the first call made on it.
class Subjects {
 public:
  const void* resolve(const Subject& s, const HostCall& seen, GaugeHeader& header) {
    switch (s.kind) {
      case Subject::Kind::None:
        return nullptr;
      case Subject::Kind::Root:
        // Read at each comparison and not learnt, so a replaced root is followed.
        return *header.root;
      case Subject::Kind::MouseList:
        return learn(list_, "mouse list", seen.first);
      case Subject::Kind::Named:
        return learn(named_[s.name], s.name, seen.first);
      case Subject::Kind::Token: {
        const auto* record = takes_variable(seen.op) ? static_cast<const ModuleVariable*>(seen.first) : nullptr;
        // If variable(61) meets a record with token 64, null is returned and the wanted call
        // differs from the seen one; learning here would tie 61 to the wrong record for later
        // steps.
        if (record == nullptr || record->token != s.token) return nullptr;  // the comparison reports it
        return learn(tokens_[s.token], "variable " + std::to_string(s.token), seen.first);
      }
    }
    return nullptr;
  }

 private:
  // The known reference is a member or map slot, so the first address seen stays stored and later
  // calls must match it.
  static const void* learn(const void*& known, const std::string& what, const void* seen) {
    if (known == nullptr) known = seen;
    EXPECT_EQ(known, seen) << "another record stands for the " << what;
    return known;
  }
  const void* list_ = nullptr;
  std::map<std::string, const void*> named_;
  std::map<std::uint32_t, const void*> tokens_;
};

// Fills the same words that the recording host logs for each op; unused ones stay 0 because
// HostCall equality compares every field.
HostCall wanted(const ExpectedCall& e, const void* first, GaugeHeader& header, RecordingHost& host) {
  const auto word = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
  switch (e.op) {
    case Op::InstallElements:
      return {e.op, first, InstallValue};
    case Op::GenerateElements:
      return {e.op, first, GenerateValue};
    case Op::InstallMouseRects:
      return {e.op, first, word(&header), word(host.image_record.data)};
    case Op::RegisterMouseRects:
    case Op::UnregisterMouseRects:
      return {e.op, first, word(&header)};
    case Op::SendKeyEvent:
      return {e.op, nullptr, e.event, e.parameter};
    case Op::BindNamedVariable:
      return {e.op, first, 0, 0, e.subject.name};
    default:
      return {e.op, first};
  }
}

std::string listed(const std::vector<HostCall>& calls) {
  std::string text;
  for (const HostCall& c : calls) text += "\n  " + describe(c);
  return text;
}

}  // namespace

void expect_life(RecordingHost& host, GaugeHeader& header, const std::vector<LifeStep>& life) {
  Subjects subjects;
  for (const LifeStep& step : life) {
    SCOPED_TRACE(routine_names[static_cast<int>(step.routine)]);
    host.clear();
    run(host, header, step.routine);
    // Must stop here on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(host.calls.size(), step.calls.size()) << "the calls made:" << listed(host.calls);
    for (std::size_t i = 0; i < step.calls.size(); ++i) {
      const HostCall& got = host.calls[i];
      const HostCall want = wanted(step.calls[i], subjects.resolve(step.calls[i].subject, got, header), header, host);
      EXPECT_EQ(got, want) << "call " << i << ": got " << describe(got) << ", expected " << describe(want);
    }
  }
  host.clear();
}

}  // namespace gauge_test
