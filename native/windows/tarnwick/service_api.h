// The system calls of the service natives, through a table that a test
// under Wine may change entry by entry (Wine has no dependent services and
// no services that start or stop on cue). Filled with the real functions;
// change it only before other threads start.
#pragma once

#include <windows.h>

namespace tarnwick {

struct ServiceApi {
  decltype(&::OpenSCManagerA) OpenSCManagerA;
  decltype(&::OpenServiceA) OpenServiceA;
  decltype(&::CloseServiceHandle) CloseServiceHandle;
  decltype(&::StartServiceA) StartServiceA;
  decltype(&::QueryServiceStatus) QueryServiceStatus;
  decltype(&::ControlService) ControlService;
  decltype(&::EnumDependentServicesA) EnumDependentServicesA;
  decltype(&::EnumServicesStatusA) EnumServicesStatusA;
  decltype(&::ChangeServiceConfigA) ChangeServiceConfigA;
  decltype(&::HeapAlloc) HeapAlloc;
  decltype(&::HeapFree) HeapFree;
  decltype(&::Sleep) Sleep;
  decltype(&::GetTickCount) GetTickCount;
};

extern ServiceApi service_api;

}  // namespace tarnwick
