// StartService, StopService, StatusService, ExistService and
// SetPasswordService: the services of the local machine, through the ANSI
// service-control functions.
#include <windows.h>

#include <jni.h>

#include <cstdio>
#include <cstring>

#include "api_error.h"
#include "jni_string.h"
#include "service_api.h"
#include "service_rules.h"

namespace tarnwick {

ServiceApi service_api = {
    &::OpenSCManagerA,  &::OpenServiceA,        &::CloseServiceHandle, &::StartServiceA, &::QueryServiceStatus,
    &::ControlService,  &::EnumDependentServicesA, &::EnumServicesStatusA, &::ChangeServiceConfigA,
    &::HeapAlloc,       &::HeapFree,            &::Sleep,              &::GetTickCount,
};

namespace {

static_assert(sizeof(ENUM_SERVICE_STATUSA) == 36, "the batch size counts 36-byte records");

constexpr DWORD kStopTimeLimit = 30000;
constexpr std::size_t kErrorTextCapacity = 512;

// A handle of the service manager or of a service, closed at scope end.
class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ServiceHandle() {
    if (handle_ != nullptr) service_api.CloseServiceHandle(handle_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;

  SC_HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  SC_HANDLE handle_;
};

// A block of the process heap, freed at scope end.
class HeapBlock {
 public:
  HeapBlock() = default;
  ~HeapBlock() { Free(); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  bool Allocate(DWORD bytes, DWORD flags) {
    Free();
    data_ = service_api.HeapAlloc(GetProcessHeap(), flags, bytes);
    return data_ != nullptr;
  }
  void* get() const { return data_; }

 private:
  void Free() {
    if (data_ != nullptr) service_api.HeapFree(GetProcessHeap(), 0, data_);
    data_ = nullptr;
  }
  void* data_ = nullptr;
};

// Starts a service and waits while it is start-pending and advances its
// check point within its wait hint (at most kStartStallLimitMs); true when
// its last state read is running.
bool StartServiceAndWait(SC_HANDLE manager, const char* name) {
  const ServiceHandle service(service_api.OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
  if (!service) return false;
  // A service that runs already is refused here.
  if (!service_api.StartServiceA(service.get(), 0, nullptr)) return false;
  SERVICE_STATUS status;
  if (!service_api.QueryServiceStatus(service.get(), &status)) return false;

  DWORD start_tick = service_api.GetTickCount();
  DWORD last_check_point = status.dwCheckPoint;
  while (status.dwCurrentState == SERVICE_START_PENDING) {
    service_api.Sleep(ServiceWaitMilliseconds(status.dwWaitHint));
    if (!service_api.QueryServiceStatus(service.get(), &status)) return false;
    if (status.dwCheckPoint > last_check_point) {
      start_tick = service_api.GetTickCount();
      last_check_point = status.dwCheckPoint;
    } else if (TimeLimitPassed(start_tick, service_api.GetTickCount(), StartStallMilliseconds(status.dwWaitHint))) {
      break;  // no progress within the wait hint, or a huge hint
    }
  }
  return status.dwCurrentState == SERVICE_RUNNING;
}

// Stops the service, and first its active dependents when asked; one tick
// taken on entry bounds the whole call: no sleep runs past the time limit.
// Answers 0, ERROR_TIMEOUT, or the last error of the call that failed.
DWORD StopServiceTree(SC_HANDLE manager, SC_HANDLE service, bool stop_dependents, DWORD time_limit) {
  const DWORD start_tick = service_api.GetTickCount();
  auto time_left = [&] { return TimeLeft(start_tick, service_api.GetTickCount(), time_limit); };
  auto limit_passed = [&] { return time_left() == 0; };
  auto wait = [&](DWORD wait_hint) { service_api.Sleep(StopWaitMilliseconds(wait_hint, time_left())); };

  // One record serves the service and each dependent in turn.
  SERVICE_STATUS status;
  if (!service_api.QueryServiceStatus(service, &status)) return GetLastError();
  if (status.dwCurrentState == SERVICE_STOPPED) return 0;
  while (status.dwCurrentState == SERVICE_STOP_PENDING) {
    wait(status.dwWaitHint);
    if (!service_api.QueryServiceStatus(service, &status)) return GetLastError();
    if (status.dwCurrentState == SERVICE_STOPPED) return 0;
    if (limit_passed()) return ERROR_TIMEOUT;
  }

  if (stop_dependents) {
    DWORD needed = 0;
    DWORD count = 0;
    // Success without a buffer: no dependent is active.
    if (!service_api.EnumDependentServicesA(service, SERVICE_ACTIVE, nullptr, 0, &needed, &count)) {
      const DWORD error = GetLastError();
      if (error != ERROR_MORE_DATA) return error;
      HeapBlock block;
      if (!block.Allocate(needed, HEAP_ZERO_MEMORY)) return GetLastError();
      auto* dependents = static_cast<ENUM_SERVICE_STATUSA*>(block.get());
      if (!service_api.EnumDependentServicesA(service, SERVICE_ACTIVE, dependents, needed, &needed, &count)) {
        return GetLastError();
      }
      for (DWORD i = 0; i < count; ++i) {
        const ServiceHandle dependent(
            service_api.OpenServiceA(manager, dependents[i].lpServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS));
        if (!dependent) return GetLastError();
        if (!service_api.ControlService(dependent.get(), SERVICE_CONTROL_STOP, &status)) return GetLastError();
        while (status.dwCurrentState != SERVICE_STOPPED) {
          wait(status.dwWaitHint);
          if (!service_api.QueryServiceStatus(dependent.get(), &status)) return GetLastError();
          if (status.dwCurrentState == SERVICE_STOPPED) break;
          if (limit_passed()) return ERROR_TIMEOUT;
        }
      }
    }
  }

  if (!service_api.ControlService(service, SERVICE_CONTROL_STOP, &status)) return GetLastError();
  while (status.dwCurrentState != SERVICE_STOPPED) {
    wait(status.dwWaitHint);
    if (!service_api.QueryServiceStatus(service, &status)) return GetLastError();
    if (status.dwCurrentState == SERVICE_STOPPED) return 0;
    if (limit_passed()) return ERROR_TIMEOUT;
  }
  return 0;
}

// The state of a service, 1 to 7, or 0 when it cannot be opened or queried.
int QueryServiceState(SC_HANDLE manager, const char* name) {
  const ServiceHandle service(service_api.OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
  if (!service) return 0;
  SERVICE_STATUS status;
  if (!service_api.QueryServiceStatus(service.get(), &status)) return 0;
  return ReportedServiceState(status.dwCurrentState);
}

// A name of a batch record when it lies wholly inside the batch, else null.
const char* InBatch(const char* text, const void* batch, DWORD bytes) {
  const char* begin = static_cast<const char*>(batch);
  const char* end = begin + bytes;
  if (text == nullptr || text < begin || text >= end) return nullptr;
  return std::memchr(text, '\0', static_cast<std::size_t>(end - text)) != nullptr ? text : nullptr;
}

// 1 when a Win32 service (not a driver) has the name as its service or
// display name, 0 when none has; 2, 3 or 4 when the manager cannot be
// opened or the list cannot be read with error 5, 6 or 87, and
// kServiceSearchFailed for any other failure: a search that could not be
// made never answers "found".
int FindService(const char* name) {
  const ServiceHandle manager(service_api.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
  if (!manager) return ServiceSearchFailureAnswer(GetLastError());

  DWORD needed = 0;
  DWORD count = 0;
  DWORD resume = 0;
  if (!service_api.EnumServicesStatusA(manager.get(), SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count,
                                       &resume)) {
    // Other outcomes of the size query go on to the batches, which report
    // their own failure.
    const int answer = ServiceSearchFailureAnswer(GetLastError());
    if (answer != kServiceSearchFailed) return answer;
  }

  // A batch is much smaller than the whole list, which comes in several.
  DWORD bytes = ServiceBatchBytes(needed);
  HeapBlock batch;
  if (!batch.Allocate(bytes, HEAP_ZERO_MEMORY)) return kServiceSearchFailed;
  for (;;) {
    count = 0;
    auto* records = static_cast<ENUM_SERVICE_STATUSA*>(batch.get());
    const BOOL delivered = service_api.EnumServicesStatusA(manager.get(), SERVICE_WIN32, SERVICE_STATE_ALL, records,
                                                           bytes, &needed, &count, &resume);
    if (!delivered) {
      const DWORD error = GetLastError();
      // The system documents no other error; ending here never repeats a
      // call without end.
      if (error != ERROR_MORE_DATA) return ServiceSearchFailureAnswer(error);
      if (count == 0) {
        // The next record does not fit: a larger buffer, the same call again.
        if (needed <= bytes) return kServiceSearchFailed;
        bytes = needed;
        if (!batch.Allocate(bytes, HEAP_ZERO_MEMORY)) return kServiceSearchFailed;
        continue;
      }
    }
    // The system puts the names in the batch after its records. Wine (8.0)
    // reports records into a batch too small for the whole list without
    // writing them; the zero fill and the bounds keep those unread.
    const DWORD fitting = count <= bytes / sizeof(ENUM_SERVICE_STATUSA) ? count : bytes / sizeof(ENUM_SERVICE_STATUSA);
    for (DWORD i = 0; i < fitting; ++i) {
      if (ServiceNamesMatch(name, InBatch(records[i].lpServiceName, batch.get(), bytes)) ||
          ServiceNamesMatch(name, InBatch(records[i].lpDisplayName, batch.get(), bytes))) {
        return 1;
      }
    }
    // The last batch came.
    if (resume == 0 || delivered) return 0;
  }
}

// Changes only the logon password of a service: 0 done, 1, 2 or 3 for the
// step that failed (opening the manager, the service, the change), whose
// error text is then in text.
int ChangeServicePassword(const char* name, const char* password, char* text) {
  const ServiceHandle manager(service_api.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) {
    FormatApiError("OpenSCManager", text, kErrorTextCapacity);
    return 1;
  }
  const ServiceHandle service(service_api.OpenServiceA(manager.get(), name, SERVICE_CHANGE_CONFIG));
  if (!service) {
    FormatApiError("OpenService", text, kErrorTextCapacity);
    return 2;
  }
  if (!service_api.ChangeServiceConfigA(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, password, nullptr)) {
    FormatApiError("ChangeServiceConfig", text, kErrorTextCapacity);
    return 3;
  }
  return 0;
}

const char* StartAnswer(const char* name) {
  const ServiceHandle manager(service_api.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return "errore";
  return StartServiceAndWait(manager.get(), name) ? "OK" : "errore";
}

const char* StopAnswer(const char* name) {
  const ServiceHandle manager(service_api.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return "errore";
  const ServiceHandle service(
      service_api.OpenServiceA(manager.get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS));
  if (!service) return "errore";
  return StopServiceTree(manager.get(), service.get(), true, kStopTimeLimit) == 0 ? "OK" : "errore";
}

// The state in decimal, or "errore" when the manager cannot be opened.
void StatusAnswer(const char* name, char (&answer)[12]) {
  const ServiceHandle manager(service_api.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) {
    std::strcpy(answer, "errore");
    return;
  }
  std::snprintf(answer, sizeof(answer), "%d", QueryServiceState(manager.get(), name));
}

}  // namespace
}  // namespace tarnwick

// A null name selects no service: the failure answer, the JVM left alone.
extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_StartService(JNIEnv* env, jobject, jstring name) {
  const char* answer = "errore";
  {
    const JniUtfChars chars(env, name);
    if (name != nullptr && !chars) return nullptr;  // the JVM's error is pending
    if (chars) answer = tarnwick::StartAnswer(chars.get());
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_StopService(JNIEnv* env, jobject, jstring name) {
  const char* answer = "errore";
  {
    const JniUtfChars chars(env, name);
    if (name != nullptr && !chars) return nullptr;
    if (chars) answer = tarnwick::StopAnswer(chars.get());
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_StatusService(JNIEnv* env, jobject, jstring name) {
  char answer[12] = "0";  // no such service
  {
    const JniUtfChars chars(env, name);
    if (name != nullptr && !chars) return nullptr;
    if (chars) tarnwick::StatusAnswer(chars.get(), answer);
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_ExistService(JNIEnv* env, jobject, jstring name) {
  char answer[12] = "0";  // no such service
  {
    const JniUtfChars chars(env, name);
    if (name != nullptr && !chars) return nullptr;
    if (chars) std::snprintf(answer, sizeof(answer), "%d", tarnwick::FindService(chars.get()));
  }
  return env->NewStringUTF(answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_quorvane_vx_utils_tarnwick_SetPasswordService(JNIEnv* env, jobject,
                                                                                         jstring name, jstring password) {
  char text[tarnwick::kErrorTextCapacity];
  std::memset(text, 0, sizeof(text));
  int result = 0;
  {
    const JniUtfChars name_chars(env, name);
    if (name != nullptr && !name_chars) return nullptr;
    const JniUtfChars password_chars(env, password);
    if (password != nullptr && !password_chars) return nullptr;
    if (!name_chars || !password_chars) {
      // A null password would leave the old one in place and still answer
      // "OK"; a null name selects no service. Both are refused as the step
      // that would have taken them refuses a bad parameter.
      SetLastError(ERROR_INVALID_PARAMETER);
      tarnwick::FormatApiError(name_chars ? "ChangeServiceConfig" : "OpenService", text, sizeof(text));
      result = 1;
    } else {
      result = tarnwick::ChangeServicePassword(name_chars.get(), password_chars.get(), text);
    }
  }
  // The text never holds the password: only a step name, a code and the
  // system's message.
  return env->NewStringUTF(result == 0 ? "OK" : text);
}
