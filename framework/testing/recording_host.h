// Test support: a host service table that records every call in order, keeps variables by
// token and named variables by name, and sets a static image's host_image during install.
// One RecordingHost is active at a time (the table's routines take no context).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host_services.h"
#include "records.h"

namespace gauge_test {

enum class Op {
  QueryGauge,
  InstallElements,
  InitializeElements,
  UpdateElements,
  GenerateElements,
  PlotElements,
  KillElements,
  InstallMouseRects,
  RegisterMouseRects,
  UnregisterMouseRects,
  SendKeyEvent,
  InitializeVariable,
  BindNamedVariable,
  LookupVariable,
};

const char* op_name(Op op);

struct HostCall {
  HostCall(Op op_, const void* first_ = nullptr, std::uintptr_t second_ = 0, std::uintptr_t third_ = 0,
           std::string name_ = {})
      : op(op_), first(first_), second(second_), third(third_), name(std::move(name_)) {}
  Op op;
  const void* first = nullptr;  // the element, list or variable operated on
  std::uintptr_t second = 0;    // value, header, event parameter, or 0
  std::uintptr_t third = 0;     // InstallMouseRects' image pointer, or 0
  std::string name;             // BindNamedVariable's name
  bool operator==(const HostCall&) const = default;
};

std::string describe(const HostCall& call);

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  gauge::HostServices* services() { return &table_; }

  // What the host answers.
  std::uint32_t query_result = 0x5EED1234;
  std::map<std::uint32_t, gauge::VariableValue> variables;  // by token
  std::map<std::string, std::int32_t> named_variables;      // by name
  // Runs inside UpdateElements, after it is recorded: a place to call value routines.
  std::function<void(gauge::ElementHeader* root)> on_update_elements;

  // What the gauge did.
  std::vector<HostCall> calls;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> key_events() const;
  void clear() { calls.clear(); }

  // The record the host sets in the root's host_image during InstallElements.
  struct ImageRecord {
    std::uint32_t first_word = 0;
    unsigned char data[16] = {};
  } image_record;

  void set_real(std::uint32_t token, double value) { variables[token].real = value; }

 private:
  gauge::HostServices table_{};
};

}  // namespace gauge_test
