// The HostServices table handed to every module. Its routines take no context, so they forward
// to the handler of the module whose code is running (see ServiceCall); outside any call they
// do nothing. Slots the host does not provide hold traps that report the offset a module
// called and end the process: such a call cannot be returned from safely, as the host does not
// know what the module pushed.
#pragma once

#include <cstdint>

#include "host_services.h"

namespace panelsim {

class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;
  virtual std::uint32_t query_gauge(gauge::ElementHeader* root) = 0;
  virtual void install_elements(gauge::ElementHeader* root, std::uint32_t value) = 0;
  virtual void initialize_elements(gauge::ElementHeader* root) = 0;
  virtual void update_elements(gauge::ElementHeader* root) = 0;
  virtual void generate_elements(gauge::ElementHeader* root, std::uint32_t value) = 0;
  virtual void plot_elements(gauge::ElementHeader* root) = 0;
  virtual void kill_elements(gauge::ElementHeader* root) = 0;
  virtual void install_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header, void* image) = 0;
  virtual void register_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header) = 0;
  virtual void unregister_mouse_rects(gauge::MouseRect* list, gauge::GaugeHeader* header) = 0;
  virtual void send_key_event(std::uint32_t id, std::uint32_t parameter) = 0;
  virtual void initialize_variable(gauge::ModuleVariable* variable) = 0;
  virtual void bind_named_variable(gauge::ModuleVariable* variable, const char* name) = 0;
  virtual void lookup_variable(gauge::ModuleVariable* variable) = 0;
  // Called by a trap just before the process ends; names the module at fault.
  virtual const char* calling_module() const = 0;
};

gauge::HostServices* host_services_table();

// While it lives, the table's calls go to `handler`; the handler before comes back after.
class ServiceCall {
 public:
  explicit ServiceCall(ServiceHandler& handler);
  ~ServiceCall();
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

 private:
  ServiceHandler* outer_;
};

// The handler of the module whose code is running; null outside any call.
ServiceHandler* current_service_handler();

// Exit status after a module called a slot the host does not provide.
inline constexpr int TrapExitCode = 3;
// A process that hosts modules for another (the runner) ends with its own status after a trap
// instead, so that status 3 from anything else (the C run time's abort) is not taken for one.
void set_trap_exit_status(int status);

}  // namespace panelsim
