#include "service_fakes.h"

#include <cstring>
#include <memory>

#include "service_api.h"

namespace service_fakes {
namespace {

Manager* current = nullptr;
tarnwick::ServiceApi saved;

// Handles are addresses of these slots: the manager's, then one per service.
struct Slot {
  int service;  // -1 for the manager
  bool open;
};
std::deque<Slot> slots;

SC_HANDLE NewHandle(int service) {
  slots.push_back({service, true});
  ++current->open_handles;
  return reinterpret_cast<SC_HANDLE>(&slots.back());
}

Slot* SlotOf(SC_HANDLE handle) {
  for (Slot& slot : slots) {
    if (reinterpret_cast<SC_HANDLE>(&slot) == handle && slot.open) return &slot;
  }
  return nullptr;
}

Service* ServiceOf(SC_HANDLE handle) {
  Slot* slot = SlotOf(handle);
  return slot != nullptr && slot->service >= 0 ? &current->services[slot->service] : nullptr;
}

void Fill(const Status& from, SERVICE_STATUS* to) {
  std::memset(to, 0, sizeof(*to));
  to->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  to->dwCurrentState = from.state;
  to->dwCheckPoint = from.check_point;
  to->dwWaitHint = from.wait_hint;
}

Status Next(Service& service) {
  const Status front = service.statuses.front();
  if (service.statuses.size() > 1) service.statuses.pop_front();
  return front;
}

SC_HANDLE WINAPI OpenManager(LPCSTR machine, LPCSTR database, DWORD access) {
  current->access_requested.push_back(access);
  if (machine != nullptr || database != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (current->open_manager_error != 0) {
    SetLastError(current->open_manager_error);
    return nullptr;
  }
  return NewHandle(-1);
}

SC_HANDLE WINAPI OpenService(SC_HANDLE manager, LPCSTR name, DWORD access) {
  current->calls.push_back(std::string("open ") + name);
  current->access_requested.push_back(access);
  Slot* slot = SlotOf(manager);
  if (slot == nullptr || slot->service != -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  for (std::size_t i = 0; i < current->services.size(); ++i) {
    // Service names are compared without case by the service manager.
    if (lstrcmpiA(current->services[i].name.c_str(), name) == 0) return NewHandle(static_cast<int>(i));
  }
  SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
  return nullptr;
}

BOOL WINAPI CloseHandleOf(SC_HANDLE handle) {
  Slot* slot = SlotOf(handle);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  slot->open = false;
  --current->open_handles;
  return TRUE;
}

BOOL WINAPI Start(SC_HANDLE handle, DWORD, LPCSTR*) {
  Service* service = ServiceOf(handle);
  if (service == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  current->calls.push_back("start " + service->name);
  if (service->statuses.front().state != SERVICE_STOPPED) {
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  service->statuses = service->after_start;
  return TRUE;
}

BOOL WINAPI Query(SC_HANDLE handle, LPSERVICE_STATUS status) {
  Service* service = ServiceOf(handle);
  if (service == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (service->queries_before_failure == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (service->queries_before_failure > 0) --service->queries_before_failure;
  Fill(Next(*service), status);
  return TRUE;
}

BOOL WINAPI Control(SC_HANDLE handle, DWORD control, LPSERVICE_STATUS status) {
  Service* service = ServiceOf(handle);
  if (service == nullptr || control != SERVICE_CONTROL_STOP) {
    SetLastError(service == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_SERVICE_CONTROL);
    return FALSE;
  }
  current->calls.push_back("control " + service->name);
  if (service->statuses.front().state == SERVICE_STOPPED) {
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  if (service->stop_error != 0) {
    SetLastError(service->stop_error);
    return FALSE;
  }
  service->statuses = service->after_stop;
  Fill(Next(*service), status);
  return TRUE;
}

// Lays out records at the start of the buffer and their names at its end,
// as the system does; records that do not fit are left for a later call.
struct Listing {
  std::vector<const Service*> services;
  DWORD BytesOf(std::size_t from) const {
    DWORD bytes = 0;
    for (std::size_t i = from; i < services.size(); ++i) {
      bytes += sizeof(ENUM_SERVICE_STATUSA) + services[i]->name.size() + 1 + services[i]->display_name.size() + 1;
    }
    return bytes;
  }
  // Writes the records from index from on that fit; answers how many.
  DWORD Write(std::size_t from, ENUM_SERVICE_STATUSA* buffer, DWORD size) const {
    if (buffer == nullptr) return 0;
    char* names_end = reinterpret_cast<char*>(buffer) + size;
    DWORD used = 0;
    DWORD count = 0;
    for (std::size_t i = from; i < services.size(); ++i) {
      const Service& s = *services[i];
      const DWORD need = sizeof(ENUM_SERVICE_STATUSA) + s.name.size() + 1 + s.display_name.size() + 1;
      if (used + need > size) break;
      used += need;
      names_end -= s.name.size() + 1;
      std::memcpy(names_end, s.name.c_str(), s.name.size() + 1);
      buffer[count].lpServiceName = names_end;
      names_end -= s.display_name.size() + 1;
      std::memcpy(names_end, s.display_name.c_str(), s.display_name.size() + 1);
      buffer[count].lpDisplayName = names_end;
      Fill(s.statuses.front(), &buffer[count].ServiceStatus);
      ++count;
    }
    return count;
  }
};

BOOL WINAPI EnumDependents(SC_HANDLE handle, DWORD state, LPENUM_SERVICE_STATUSA buffer, DWORD size, LPDWORD needed,
                           LPDWORD count) {
  Service* service = ServiceOf(handle);
  *count = 0;
  if (service == nullptr || state != SERVICE_ACTIVE) {
    SetLastError(service == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Listing active;
  for (const std::string& name : service->dependents) {
    const Service* dependent = Find(name);
    if (dependent != nullptr && dependent->statuses.front().state != SERVICE_STOPPED) active.services.push_back(dependent);
  }
  *needed = active.BytesOf(0);
  if (size < *needed) {
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  *count = active.Write(0, buffer, size);
  return TRUE;
}

BOOL WINAPI EnumServices(SC_HANDLE manager, DWORD type, DWORD state, LPENUM_SERVICE_STATUSA buffer, DWORD size,
                         LPDWORD needed, LPDWORD count, LPDWORD resume) {
  ++current->enum_calls;
  current->calls.push_back("enum " + std::to_string(size));
  *count = 0;
  *needed = 0;
  if (current->enum_calls == current->enum_failing_call) {
    SetLastError(current->enum_error);
    return FALSE;
  }
  Slot* slot = SlotOf(manager);
  if (slot == nullptr || slot->service != -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (state != SERVICE_STATE_ALL || resume == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Listing all;
  for (const Service& s : current->services) {
    const DWORD s_type = s.is_driver ? SERVICE_KERNEL_DRIVER : SERVICE_WIN32_OWN_PROCESS;
    if ((s_type & type) != 0) all.services.push_back(&s);
  }
  const std::size_t from = *resume;
  const DWORD written = all.Write(from, buffer, size);
  *count = written;
  if (from + written < all.services.size()) {
    *resume = static_cast<DWORD>(from + written);
    *needed = all.BytesOf(from + written);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  *resume = 0;
  return TRUE;
}

BOOL WINAPI ChangeConfig(SC_HANDLE handle, DWORD type, DWORD start, DWORD error_control, LPCSTR path, LPCSTR group,
                         LPDWORD tag, LPCSTR dependencies, LPCSTR account, LPCSTR password, LPCSTR display) {
  Service* service = ServiceOf(handle);
  if (service == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  current->calls.push_back("change " + service->name);
  current->change_codes = {type, start, error_control};
  current->change_null_texts = {path == nullptr, group == nullptr, tag == nullptr, dependencies == nullptr,
                                account == nullptr, display == nullptr};
  current->change_password = password != nullptr ? password : "<null>";
  return TRUE;
}

LPVOID WINAPI Alloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  // HeapAlloc without HEAP_GENERATE_EXCEPTIONS answers null and, as
  // documented, does not set the last error.
  if (current->allocations_before_failure == 0) return nullptr;
  if (current->allocations_before_failure > 0) --current->allocations_before_failure;
  LPVOID block = saved.HeapAlloc(heap, flags, bytes);
  if (block != nullptr) ++current->heap_blocks;
  return block;
}

BOOL WINAPI Free(HANDLE heap, DWORD flags, LPVOID block) {
  if (block != nullptr) --current->heap_blocks;
  return saved.HeapFree(heap, flags, block);
}

void WINAPI FakeSleep(DWORD ms) {
  current->calls.push_back("sleep " + std::to_string(ms));
  current->tick += ms;
}

DWORD WINAPI Tick() { return current->tick; }

std::unique_ptr<Manager> installed_manager;

}  // namespace

Manager& manager() { return *current; }

Installed::Installed() {
  installed_manager.reset(new Manager);
  current = installed_manager.get();
  slots.clear();
  saved = tarnwick::service_api;
  tarnwick::service_api = {&OpenManager, &OpenService, &CloseHandleOf, &Start,   &Query,     &Control, &EnumDependents,
                           &EnumServices, &ChangeConfig, &Alloc,       &Free,    &FakeSleep, &Tick};
}

Installed::~Installed() {
  tarnwick::service_api = saved;
  current = nullptr;
  installed_manager.reset();
}

Service* Find(const std::string& name) {
  for (Service& s : current->services) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

int Count(const std::string& call_prefix) {
  int n = 0;
  for (const std::string& call : current->calls) n += call.compare(0, call_prefix.size(), call_prefix) == 0;
  return n;
}

}  // namespace service_fakes
