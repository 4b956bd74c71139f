// The service natives under Wine: on fakes of the service manager for what
// Wine cannot do (dependents, services that start or stop on cue, a clock),
// and through tarnwick.dll on the prefix's own services and on a service
// that the test creates and deletes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "system_message.h"
#include "fake_jni.h"
#include "service_fakes.h"

extern "C" {
jstring JNICALL Java_quorvane_vx_utils_tarnwick_StartService(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_StopService(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_StatusService(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_ExistService(JNIEnv*, jobject, jstring);
jstring JNICALL Java_quorvane_vx_utils_tarnwick_SetPasswordService(JNIEnv*, jobject, jstring, jstring);
}

namespace {

using OneString = jstring(JNICALL*)(JNIEnv*, jobject, jstring);
using TwoStrings = jstring(JNICALL*)(JNIEnv*, jobject, jstring, jstring);
using service_fakes::Service;
using service_fakes::Status;

bool RunningOnWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Drives natives through the fake JNI and checks its rules after each test.
class NativeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(0, jni_.outstanding());
    EXPECT_EQ(0, jni_.mismatched_releases());
    EXPECT_EQ(jni_.takes(), jni_.releases());
    EXPECT_FALSE(jni_.called_while_pending());
    EXPECT_EQ(0, jni_.invalid_answers());
  }
  std::string Answer(jstring answer) {
    EXPECT_EQ(0, jni_.held_when_made(answer));
    return FakeJni::Utf8(answer);
  }
  jstring Str(const char* text) { return text != nullptr ? jni_.NewString(text) : nullptr; }
  std::string Call(OneString native, const char* name) { return Answer(native(jni_.env(), jni_.object(), Str(name))); }
  std::string Call(TwoStrings native, const char* a, const char* b) {
    return Answer(native(jni_.env(), jni_.object(), Str(a), Str(b)));
  }
  FakeJni jni_;
};

// The natives linked into this program, on the fake service manager.
class FakeServices : public NativeTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(0, fake().open_handles);
    EXPECT_EQ(0, fake().heap_blocks);
    NativeTest::TearDown();
  }
  service_fakes::Manager& fake() { return service_fakes::manager(); }
  Service& Add(const std::string& name, std::deque<Status> statuses = {{SERVICE_STOPPED}}) {
    Service s;
    s.name = name;
    s.display_name = name + " display";
    s.statuses = std::move(statuses);
    fake().services.push_back(s);
    return fake().services.back();
  }
  std::vector<std::string> Sleeps() {
    std::vector<std::string> sleeps;
    for (const std::string& call : fake().calls) {
      if (call.compare(0, 6, "sleep ") == 0) sleeps.push_back(call.substr(6));
    }
    return sleeps;
  }
  std::string Start(const char* name) { return Call(&Java_quorvane_vx_utils_tarnwick_StartService, name); }
  std::string Stop(const char* name) { return Call(&Java_quorvane_vx_utils_tarnwick_StopService, name); }
  std::string State(const char* name) { return Call(&Java_quorvane_vx_utils_tarnwick_StatusService, name); }
  std::string Exist(const char* name) { return Call(&Java_quorvane_vx_utils_tarnwick_ExistService, name); }
  std::string SetPassword(const char* name, const char* password) {
    return Call(&Java_quorvane_vx_utils_tarnwick_SetPasswordService, name, password);
  }

  service_fakes::Installed installed_;
};

TEST_F(FakeServices, StartWaitsWhileTheServiceAdvances) {
  struct Case {
    const char* what;
    std::deque<Status> after_start;
    const char* answer;
    std::vector<std::string> sleeps;
  };
  const Case cases[] = {
      {"running at the first query", {{SERVICE_RUNNING}}, "OK", {}},
      {"hint 0", {{SERVICE_START_PENDING, 1, 0}, {SERVICE_START_PENDING, 2, 0}, {SERVICE_RUNNING}}, "OK", {"1000", "1000"}},
      {"hint 5000", {{SERVICE_START_PENDING, 0, 5000}, {SERVICE_RUNNING}}, "OK", {"1000"}},
      {"hint 50 s", {{SERVICE_START_PENDING, 0, 50000}, {SERVICE_START_PENDING, 1, 50000}, {SERVICE_RUNNING}}, "OK",
       {"5000", "5000"}},
      {"hint 200 s", {{SERVICE_START_PENDING, 0, 200000}, {SERVICE_RUNNING}}, "OK", {"10000"}},
      {"stops again", {{SERVICE_START_PENDING, 0, 0}, {SERVICE_STOPPED}}, "errore", {"1000"}},
      // No progress for longer than the hint: 6000 ms passed > 5000.
      {"stuck", {{SERVICE_START_PENDING, 3, 5000}}, "errore", {"1000", "1000", "1000", "1000", "1000", "1000"}},
      // Progress restarts the count: the check point rises at the third look.
      {"slow progress",
       {{SERVICE_START_PENDING, 0, 1500}, {SERVICE_START_PENDING, 0, 1500}, {SERVICE_START_PENDING, 1, 1500},
        {SERVICE_START_PENDING, 1, 1500}, {SERVICE_START_PENDING, 1, 1500}},
       "errore", {"1000", "1000", "1000", "1000"}},
      // A huge hint without progress: given up once 120 s passed (130 s > 120 s),
      // not after the 49 days that the hint asks for.
      {"stuck with a huge hint", {{SERVICE_START_PENDING, 1, 0xFFFFFFFFu}}, "errore",
       std::vector<std::string>(13, "10000")},
      // A huge hint with progress keeps waiting while the check point rises.
      {"huge hint, progress",
       {{SERVICE_START_PENDING, 1, 0xFFFFFFFFu}, {SERVICE_START_PENDING, 1, 0xFFFFFFFFu},
        {SERVICE_START_PENDING, 2, 0xFFFFFFFFu}, {SERVICE_RUNNING}},
       "OK", {"10000", "10000", "10000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake().services.clear();
    fake().calls.clear();
    fake().access_requested.clear();
    fake().tick = 0xFFFFF000u;  // the tick counter wraps during the wait
    Add("Svc").after_start = c.after_start;
    EXPECT_EQ(c.answer, Start("Svc"));
    EXPECT_EQ(c.sleeps, Sleeps());
    EXPECT_EQ((std::vector<DWORD>{SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS}), fake().access_requested);
    EXPECT_EQ(0, fake().open_handles);
  }
}

TEST_F(FakeServices, StartRefusals) {
  Add("Running", {{SERVICE_RUNNING}});
  EXPECT_EQ("errore", Start("Running"));
  EXPECT_EQ(1, service_fakes::Count("start Running"));
  EXPECT_EQ("errore", Start("Missing"));
  EXPECT_EQ(1, service_fakes::Count("start"));

  fake().open_manager_error = ERROR_ACCESS_DENIED;
  Add("Stopped");
  EXPECT_EQ("errore", Start("Stopped"));
  EXPECT_EQ(0, service_fakes::Count("open Stopped"));
}

TEST_F(FakeServices, StopOfAStoppedOrStoppingServiceSendsNoControl) {
  Add("Stopped");
  EXPECT_EQ("OK", Stop("Stopped"));
  Add("Stopping", {{SERVICE_STOP_PENDING, 0, 2000}, {SERVICE_STOP_PENDING, 1, 2000}, {SERVICE_STOPPED}});
  EXPECT_EQ("OK", Stop("Stopping"));
  EXPECT_EQ(0, service_fakes::Count("control"));
  // A tenth of the hint, at least a second.
  EXPECT_EQ((std::vector<std::string>{"1000", "1000"}), Sleeps());
  const DWORD service_access = SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS;
  EXPECT_EQ((std::vector<DWORD>{SC_MANAGER_CONNECT, service_access, SC_MANAGER_CONNECT, service_access}),
            fake().access_requested);
}

TEST_F(FakeServices, StopStopsActiveDependentsFirstEachUntilStopped) {
  Service& main = Add("Main", {{SERVICE_RUNNING}});
  main.dependents = {"DepA", "DepB", "DepC"};
  main.after_stop = {{SERVICE_STOP_PENDING, 0, 300}, {SERVICE_STOPPED}};
  Add("DepA", {{SERVICE_RUNNING}}).after_stop = {{SERVICE_STOP_PENDING, 0, 500}, {SERVICE_STOP_PENDING, 1, 500}, {SERVICE_STOPPED}};
  Add("DepB");  // not active: neither opened nor controlled
  Add("DepC", {{SERVICE_PAUSED}});
  EXPECT_EQ("OK", Stop("Main"));
  EXPECT_EQ((std::vector<std::string>{"open Main", "open DepA", "control DepA", "sleep 1000", "sleep 1000", "open DepC",
                                      "control DepC", "control Main", "sleep 1000"}),
            fake().calls);
  const DWORD dependent_access = SERVICE_STOP | SERVICE_QUERY_STATUS;
  EXPECT_EQ(dependent_access, fake().access_requested[2]);
  EXPECT_EQ(dependent_access, fake().access_requested[3]);
}

TEST_F(FakeServices, ADependentThatRefusesTheStopEndsTheStopBeforeTheService) {
  Service& main = Add("Main", {{SERVICE_RUNNING}});
  main.dependents = {"Stubborn"};
  Add("Stubborn", {{SERVICE_RUNNING}}).stop_error = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  EXPECT_EQ("errore", Stop("Main"));
  EXPECT_EQ(0, service_fakes::Count("control Main"));
}

TEST_F(FakeServices, StopSleepsATenthOfTheHintAndNeverPastThirtySecondsForTheWholeTree) {
  const Status pending{SERVICE_STOP_PENDING, 0, 70000};  // sleeps of 7000 ms
  struct Case {
    const char* what;
    std::deque<Status> dependent_after_stop;  // empty: no dependent
    std::deque<Status> service_after_stop;
    const char* answer;
    std::vector<std::string> sleeps;
  };
  const Case cases[] = {
      // A hint of 49 days from a service that stops at the first look.
      {"huge hint", {}, {{SERVICE_STOP_PENDING, 1, 0xFFFFFFFFu}, {SERVICE_STOPPED}}, "OK", {"10000"}},
      {"hint 60 s", {}, {{SERVICE_STOP_PENDING, 1, 60000}, {SERVICE_STOPPED}}, "OK", {"6000"}},
      {"never stops, hint 10 s", {}, {{SERVICE_STOP_PENDING, 0, 10000}}, "errore",
       std::vector<std::string>(30, "1000")},
      {"never stops, huge hint", {}, {{SERVICE_STOP_PENDING, 0, 0xFFFFFFFFu}}, "errore", {"10000", "10000", "10000"}},
      // The last sleep is cut to the 2000 ms left of the budget.
      {"never stops, cut", {}, {pending}, "errore", {"7000", "7000", "7000", "7000", "2000"}},
      // Stopped at the look made when the budget ends: that look counts.
      {"stops at the end", {}, {pending, pending, pending, pending, pending, {SERVICE_STOPPED}}, "OK",
       {"7000", "7000", "7000", "7000", "2000"}},
      // The dependent takes 20 s of the budget, the service gets the rest.
      {"dependent and service",
       {{SERVICE_STOP_PENDING, 0, 200000}, {SERVICE_STOP_PENDING, 1, 200000}, {SERVICE_STOPPED}},
       {{SERVICE_STOP_PENDING, 0, 0xFFFFFFFFu}}, "errore", {"10000", "10000", "10000"}},
      {"dependent spends the budget", {{SERVICE_STOP_PENDING, 0, 0xFFFFFFFFu}}, {{SERVICE_STOPPED}}, "errore",
       {"10000", "10000", "10000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake().services.clear();
    fake().calls.clear();
    fake().tick = 0xFFFFC000u;
    Service& main = Add("Main", {{SERVICE_RUNNING}});
    main.after_stop = c.service_after_stop;
    if (!c.dependent_after_stop.empty()) {
      main.dependents = {"Dep"};
      Add("Dep", {{SERVICE_RUNNING}}).after_stop = c.dependent_after_stop;
    }
    EXPECT_EQ(c.answer, Stop("Main"));
    EXPECT_EQ(c.sleeps, Sleeps());
    EXPECT_LE(static_cast<DWORD>(fake().tick - 0xFFFFC000u), 30000u);
    // A budget spent on the dependent leaves the service uncontrolled.
    EXPECT_EQ(std::string(c.what) == "dependent spends the budget" ? 0 : 1, service_fakes::Count("control Main"));
    EXPECT_EQ(0, fake().open_handles);
    EXPECT_EQ(0, fake().heap_blocks);
  }
}

TEST_F(FakeServices, AWaitHintOfZeroStillSleepsASecond) {
  Service& main = Add("Main", {{SERVICE_RUNNING}});
  main.after_stop = {{SERVICE_STOP_PENDING}, {SERVICE_STOP_PENDING}, {SERVICE_STOP_PENDING}, {SERVICE_STOPPED}};
  EXPECT_EQ("OK", Stop("Main"));
  EXPECT_EQ((std::vector<std::string>{"1000", "1000", "1000"}), Sleeps());
}

TEST_F(FakeServices, StopFailures) {
  Add("Main", {{SERVICE_RUNNING}}).queries_before_failure = 0;
  EXPECT_EQ("errore", Stop("Main"));
  EXPECT_EQ(0, service_fakes::Count("control"));
  EXPECT_EQ("errore", Stop("Missing"));
  fake().open_manager_error = ERROR_ACCESS_DENIED;
  EXPECT_EQ("errore", Stop("Main"));
}

TEST_F(FakeServices, StatusAnswersTheStateOrZero) {
  Add("Paused", {{SERVICE_PAUSED}});
  Add("Running", {{SERVICE_RUNNING}});
  Add("Odd", {{8}});
  Add("Unqueryable", {{SERVICE_RUNNING}}).queries_before_failure = 0;
  EXPECT_EQ("7", State("Paused"));
  EXPECT_EQ("4", State("Running"));
  EXPECT_EQ("0", State("Odd"));
  EXPECT_EQ("0", State("Unqueryable"));
  EXPECT_EQ("0", State("Missing"));
  EXPECT_EQ(SC_MANAGER_ALL_ACCESS, fake().access_requested[0]);
  EXPECT_EQ(SERVICE_ALL_ACCESS, fake().access_requested[1]);
  fake().open_manager_error = ERROR_ACCESS_DENIED;
  EXPECT_EQ("errore", State("Paused"));
}

// A list of forty services and a driver, read in small batches.
class FakeServiceList : public FakeServices {
 protected:
  void SetUp() override {
    for (int i = 0; i < 40; ++i) Add("svc" + std::to_string(100 + i));
    Add("Last").display_name = "Servizio Finale";
    Service& driver = Add("Drv");
    driver.is_driver = true;
  }
};

TEST_F(FakeServiceList, FindsByServiceOrDisplayNameInAnyAsciiCaseInTheLastBatch) {
  EXPECT_EQ("1", Exist("SERVIZIO finale"));
  EXPECT_GT(fake().enum_calls, 3);  // the list came in several batches
  EXPECT_EQ("1", Exist("lAST"));
  EXPECT_EQ("1", Exist("svc100"));
  EXPECT_EQ("1", Exist("svc117 display"));
}

TEST_F(FakeServiceList, AnswersZeroForDriversAndUnknownNames) {
  EXPECT_EQ("0", Exist("Drv"));
  EXPECT_EQ("0", Exist("Servizio"));
  EXPECT_EQ("0", Exist(""));
  EXPECT_EQ("0", Exist(nullptr));
}

TEST_F(FakeServiceList, FirstBatchBufferAndARecordThatDoesNotFit) {
  // Forty-two records of about sixty bytes: the size query reports the
  // bytes of the whole list, and the first buffer holds a fraction of it.
  Add("Long").display_name = std::string(400, 'x');
  EXPECT_EQ("1", Exist(std::string(400, 'X').c_str()));
  ASSERT_GE(fake().calls.size(), 2u);
  EXPECT_EQ("enum 0", fake().calls[0]);
  DWORD whole = 0;
  for (const Service& s : fake().services) {
    if (!s.is_driver) whole += sizeof(ENUM_SERVICE_STATUSA) + s.name.size() + 1 + s.display_name.size() + 1;
  }
  EXPECT_EQ("enum " + std::to_string((whole / 36 + 1) * 4), fake().calls[1]);
  // The long record needed a larger buffer than the first.
  bool enlarged = false;
  for (const std::string& call : fake().calls) enlarged |= call == "enum " + std::to_string(36 + 5 + 401);
  EXPECT_TRUE(enlarged);
}

TEST_F(FakeServiceList, EnumerationFailuresAnswerTheirCodes) {
  struct Case {
    int failing_call;
    DWORD error;
    const char* answer;
  };
  for (const Case& c : {Case{1, ERROR_ACCESS_DENIED, "2"}, Case{1, ERROR_INVALID_HANDLE, "3"},
                        Case{1, ERROR_INVALID_PARAMETER, "4"}, Case{3, ERROR_ACCESS_DENIED, "2"},
                        Case{2, ERROR_INVALID_PARAMETER, "4"},
                        // An error the system does not document for the list.
                        Case{2, ERROR_NOT_ENOUGH_MEMORY, "5"}, Case{3, RPC_S_SERVER_UNAVAILABLE, "5"}}) {
    fake().enum_calls = 0;
    fake().enum_failing_call = c.failing_call;
    fake().enum_error = c.error;
    EXPECT_EQ(c.answer, Exist("Last")) << c.failing_call << " " << c.error;
    EXPECT_EQ(c.failing_call, fake().enum_calls);
  }
}

TEST_F(FakeServiceList, AManagerThatCannotBeOpenedIsNoFoundService) {
  struct Case {
    DWORD error;
    const char* answer;
  };
  for (const Case& c : {Case{ERROR_ACCESS_DENIED, "2"}, Case{ERROR_INVALID_HANDLE, "3"},
                        Case{ERROR_INVALID_PARAMETER, "4"}, Case{RPC_S_SERVER_UNAVAILABLE, "5"},
                        Case{ERROR_DATABASE_DOES_NOT_EXIST, "5"}}) {
    fake().open_manager_error = c.error;
    fake().enum_calls = 0;
    // A service that exists and one that does not: neither is "found".
    EXPECT_EQ(c.answer, Exist("Last")) << c.error;
    EXPECT_EQ(c.answer, Exist("NoSuchService")) << c.error;
    EXPECT_EQ(0, fake().enum_calls);
    EXPECT_EQ(static_cast<DWORD>(SC_MANAGER_ENUMERATE_SERVICE), fake().access_requested.back());
  }
}

TEST_F(FakeServiceList, ABatchBufferThatCannotBeHadIsNoFoundService) {
  // The first block, and the larger one that a record too long for it needs.
  Add("Long").display_name = std::string(400, 'x');
  for (int granted : {0, 1}) {
    fake().allocations_before_failure = granted;
    EXPECT_EQ("5", Exist(std::string(400, 'X').c_str())) << granted;
  }
  fake().allocations_before_failure = -1;
  EXPECT_EQ("1", Exist(std::string(400, 'X').c_str()));
}

TEST_F(FakeServices, SetPasswordChangesOnlyThePassword) {
  Add("Svc");
  EXPECT_EQ("OK", SetPassword("Svc", "n\xC3\xA8w \"pw\\"));
  EXPECT_EQ((std::vector<DWORD>{SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE}), fake().change_codes);
  EXPECT_EQ(std::vector<bool>(6, true), fake().change_null_texts);
  EXPECT_EQ("n\xC3\xA8w \"pw\\", fake().change_password);
  EXPECT_EQ((std::vector<DWORD>{SC_MANAGER_ALL_ACCESS, SERVICE_CHANGE_CONFIG}), fake().access_requested);
}

TEST_F(FakeServices, SetPasswordAnswersTheTextOfTheFailedStepWithoutThePassword) {
  EXPECT_EQ("OpenService failed with error 1060: " + SystemMessage(1060), SetPassword("Missing", "segreto"));
  fake().open_manager_error = ERROR_ACCESS_DENIED;
  const std::string refused = SetPassword("Missing", "segreto");
  EXPECT_EQ("OpenSCManager failed with error 5: " + SystemMessage(5), refused);
  EXPECT_EQ(std::string::npos, refused.find("segreto"));
}

TEST_F(FakeServices, NullArgumentsAreRefusedWithoutTouchingTheSystem) {
  Add("Svc", {{SERVICE_RUNNING}});
  EXPECT_EQ("errore", Start(nullptr));
  EXPECT_EQ("errore", Stop(nullptr));
  EXPECT_EQ("0", State(nullptr));
  // A null password would keep the old one and still answer "OK".
  const std::string message = SystemMessage(ERROR_INVALID_PARAMETER);
  EXPECT_EQ("ChangeServiceConfig failed with error 87: " + message, SetPassword("Svc", nullptr));
  EXPECT_EQ("OpenService failed with error 87: " + message, SetPassword(nullptr, "segreto"));
  EXPECT_TRUE(fake().access_requested.empty());
  EXPECT_EQ(0, jni_.takes() - jni_.releases());
}

TEST_F(FakeServices, ARefusedStringTakeAnswersNullAndTouchesNothing) {
  Add("Svc", {{SERVICE_RUNNING}});
  const jstring name = jni_.NewString("Svc");
  const jstring password = jni_.NewString("pw");
  jni_.FailStringTakes();
  for (OneString native : {&Java_quorvane_vx_utils_tarnwick_StartService, &Java_quorvane_vx_utils_tarnwick_StopService,
                           &Java_quorvane_vx_utils_tarnwick_StatusService, &Java_quorvane_vx_utils_tarnwick_ExistService}) {
    EXPECT_EQ(nullptr, native(jni_.env(), jni_.object(), name));
    EXPECT_TRUE(jni_.exception_pending());
    jni_.set_exception_pending(false);
  }
  EXPECT_EQ(nullptr, Java_quorvane_vx_utils_tarnwick_SetPasswordService(jni_.env(), jni_.object(), name, password));
  // The password is not asked for once the name was refused: that call
  // would be made while the error is pending (checked after each test).
  jni_.set_exception_pending(false);
  EXPECT_TRUE(fake().access_requested.empty());
  EXPECT_TRUE(jni_.answers().empty());
}

// tarnwick.dll itself, on the services of the Wine prefix.
class RealServices : public NativeTest {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("tarnwick.dll");
    ASSERT_NE(nullptr, module_);
    start_ = Bind<OneString>("StartService");
    stop_ = Bind<OneString>("StopService");
    status_ = Bind<OneString>("StatusService");
    exist_ = Bind<OneString>("ExistService");
    set_password_ = Bind<TwoStrings>("SetPasswordService");
  }
  void TearDown() override {
    NativeTest::TearDown();
    if (module_ != nullptr) FreeLibrary(module_);
  }
  template <typename F>
  F Bind(const char* name) {
    const std::string symbol = std::string("Java_quorvane_vx_utils_tarnwick_") + name;
    F f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, symbol.c_str())));
    EXPECT_NE(nullptr, f) << symbol;
    return f;
  }
  // The state of a service as the system reports it, or 0.
  static DWORD SystemState(const char* name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager != nullptr ? OpenServiceA(manager, name, SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS status{};
    const DWORD state = service != nullptr && QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
    if (service != nullptr) CloseServiceHandle(service);
    if (manager != nullptr) CloseServiceHandle(manager);
    return state;
  }

  HMODULE module_ = nullptr;
  OneString start_ = nullptr, stop_ = nullptr, status_ = nullptr, exist_ = nullptr;
  TwoStrings set_password_ = nullptr;
};

TEST_F(RealServices, BuiltInServicesAreFoundAndQueried) {
  const DWORD state = SystemState("RpcSs");
  ASSERT_GE(state, 1u);
  ASSERT_LE(state, 7u);
  EXPECT_EQ(std::to_string(state), Call(status_, "RpcSs"));
  EXPECT_EQ("0", Call(status_, "tarnwick_no_such_service"));
  // Known Wine gap (8.0): into a batch smaller than the whole list
  // EnumServicesStatusA reports records without writing them and never
  // moves the resume handle, so no service is found there; Windows answers
  // "1". The assertion fails once Wine delivers the batches.
  const char* found = RunningOnWine() ? "0" : "1";
  EXPECT_EQ(found, Call(exist_, "RpcSs"));
  EXPECT_EQ(found, Call(exist_, "remote PROCEDURE call (rpc)"));
  EXPECT_EQ("0", Call(exist_, "MountMgr"));  // a driver
  EXPECT_EQ("0", Call(exist_, "tarnwick_no_such_service"));
  EXPECT_EQ("errore", Call(start_, "tarnwick_no_such_service"));
  EXPECT_EQ("errore", Call(stop_, "tarnwick_no_such_service"));
  EXPECT_EQ("OpenService failed with error 1060: " + SystemMessage(1060),
            Call(set_password_, "tarnwick_no_such_service", "segreto"));
}

// A demand-start service of the test's own, under a unique name that sorts
// last, deleted after the test whatever its outcome.
class OwnService : public RealServices {
 protected:
  void SetUp() override {
    RealServices::SetUp();
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(nullptr, manager_);
    RemoveLeftovers();
    name_ = kPrefix + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
    display_ = "Tarnwick Test " + name_;
    const std::string program = Program();
    service_ = CreateServiceA(manager_, name_.c_str(), display_.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                              SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, program.c_str(), nullptr, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, service_) << GetLastError();
  }
  // The service's command line.
  virtual std::string Program() { return "C:\\windows\\system32\\tarnwick_no_such_program.exe"; }
  void TearDown() override {
    if (service_ != nullptr) {
      // A service left running is stopped before it is deleted; one that
      // does not stop (as some tests make it) loses its process.
      SERVICE_STATUS status{};
      if (QueryServiceStatus(service_, &status) && status.dwCurrentState != SERVICE_STOPPED) {
        ControlService(service_, SERVICE_CONTROL_STOP, &status);
        for (int i = 0; i < 30 && QueryServiceStatus(service_, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i) {
          Sleep(100);
        }
        if (status.dwCurrentState != SERVICE_STOPPED) EndServiceProcess();
      }
      EXPECT_TRUE(DeleteService(service_)) << GetLastError();
      CloseServiceHandle(service_);
    }
    if (manager_ != nullptr) CloseServiceHandle(manager_);
    RealServices::TearDown();
  }
  // Services of runs that crashed before their clean-up: their process is
  // gone (tests running beside this one keep theirs).
  void RemoveLeftovers() {
    DWORD needed = 0;
    DWORD count = 0;
    DWORD resume = 0;
    EnumServicesStatusA(manager_, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count, &resume);
    std::vector<char> list(needed + 4096);
    auto* records = reinterpret_cast<ENUM_SERVICE_STATUSA*>(list.data());
    if (!EnumServicesStatusA(manager_, SERVICE_WIN32, SERVICE_STATE_ALL, records, list.size(), &needed, &count,
                             &resume)) {
      return;
    }
    for (DWORD i = 0; i < count; ++i) {
      const std::string name = records[i].lpServiceName;
      if (name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
      const DWORD pid = std::strtoul(name.c_str() + kPrefix.size(), nullptr, 10);
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
      if (process != nullptr) {
        const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        if (alive) continue;
      }
      SC_HANDLE old = OpenServiceA(manager_, name.c_str(), DELETE);
      if (old != nullptr) {
        DeleteService(old);
        CloseServiceHandle(old);
      }
    }
  }
  void EndServiceProcess() {
    SERVICE_STATUS_PROCESS process_status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service_, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process_status),
                              sizeof(process_status), &needed) ||
        process_status.dwProcessId == 0) {
      return;
    }
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_status.dwProcessId);
    if (process == nullptr) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    SERVICE_STATUS status{};
    for (int i = 0; i < 50 && QueryServiceStatus(service_, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i) {
      Sleep(100);
    }
  }
  std::vector<char> Config() {
    DWORD needed = 0;
    QueryServiceConfigA(service_, nullptr, 0, &needed);
    std::vector<char> config(needed);
    EXPECT_TRUE(QueryServiceConfigA(service_, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(config.data()), needed, &needed));
    return config;
  }

  const std::string kPrefix = "zzz_tarnwick_test_";
  std::string name_;
  std::string display_;
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

TEST_F(OwnService, StoppedServiceIsFoundQueriedAndStopsAtOnce) {
  EXPECT_EQ("1", Call(status_, name_.c_str()));
  // Sorted last, it lies in the last batch (the Wine gap above).
  const char* found = RunningOnWine() ? "0" : "1";
  EXPECT_EQ(found, Call(exist_, name_.c_str()));
  EXPECT_EQ(found, Call(exist_, display_.c_str()));
  EXPECT_EQ("OK", Call(stop_, name_.c_str()));
  // Its program does not exist: the start fails and the service stays stopped.
  EXPECT_EQ("errore", Call(start_, name_.c_str()));
  EXPECT_EQ("1", Call(status_, name_.c_str()));
}

TEST_F(OwnService, PasswordChangeKeepsEveryOtherSetting) {
  const std::vector<char> before = Config();
  EXPECT_EQ("OK", Call(set_password_, name_.c_str(), "Nuova-Password-1"));
  const std::vector<char> after = Config();
  const auto* b = reinterpret_cast<const QUERY_SERVICE_CONFIGA*>(before.data());
  const auto* a = reinterpret_cast<const QUERY_SERVICE_CONFIGA*>(after.data());
  EXPECT_EQ(b->dwServiceType, a->dwServiceType);
  EXPECT_EQ(b->dwStartType, a->dwStartType);
  EXPECT_EQ(b->dwErrorControl, a->dwErrorControl);
  EXPECT_STREQ(b->lpBinaryPathName, a->lpBinaryPathName);
  EXPECT_STREQ(b->lpServiceStartName, a->lpServiceStartName);
  EXPECT_STREQ(b->lpDisplayName, a->lpDisplayName);
  EXPECT_STREQ(b->lpLoadOrderGroup, a->lpLoadOrderGroup);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_DEMAND_START), a->dwStartType);
}

// A service that really starts and stops: the test service program beside
// this one.
class RunnableService : public OwnService {
 protected:
  std::string Program() override {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder(path, n);
    folder.resize(folder.find_last_of('\\') + 1);
    return "\"" + folder + "tarnwick_test_service.exe\" " + name_;
  }

  // The service program with these options from its next start on.
  void Options(const std::string& options) {
    const std::string program = Program() + " " + options;
    ASSERT_TRUE(ChangeServiceConfigA(service_, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                     program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        << GetLastError();
  }
  // A native on a thread of its own, given up after `limit` ms, so that a
  // wait that does not end fails the test instead of holding it.
  struct Timed {
    std::string answer;
    DWORD took = 0;
    bool ended = false;
  };
  template <typename Job>
  static DWORD WINAPI RunJob(void* raw) {
    Job* job = static_cast<Job*>(raw);
    job->answer = job->test->Call(job->native, job->name);
    return 0;
  }
  Timed CallWithin(OneString native, DWORD limit) {
    struct Job {
      RunnableService* test;
      OneString native;
      const char* name;
      std::string answer;
    } job{this, native, name_.c_str(), {}};
    Timed timed;
    const DWORD start = GetTickCount();
    const HANDLE thread = CreateThread(nullptr, 0, &RunJob<Job>, &job, 0, nullptr);
    if (thread == nullptr) return timed;
    timed.ended = WaitForSingleObject(thread, limit) == WAIT_OBJECT_0;
    timed.took = GetTickCount() - start;
    if (!timed.ended) {
      // Stuck in a sleep: the call is abandoned with the test.
      TerminateThread(thread, 1);
      EndServiceProcess();
    }
    CloseHandle(thread);
    timed.answer = job.answer;
    return timed;
  }
};

TEST_F(RunnableService, StartsRunsAndStops) {
  EXPECT_EQ("OK", Call(start_, name_.c_str()));
  EXPECT_EQ("4", Call(status_, name_.c_str()));
  EXPECT_EQ("errore", Call(start_, name_.c_str()));  // it runs already
  EXPECT_EQ("OK", Call(stop_, name_.c_str()));
  EXPECT_EQ("1", Call(status_, name_.c_str()));
  EXPECT_EQ("OK", Call(stop_, name_.c_str()));  // stopped: no control sent
}

// A service that asks for 49 days or a minute to stop and stops after one
// second: the stop looks again after a tenth of the hint, 10 s at most.
TEST_F(RunnableService, AHugeOrLongStopHintIsWaitedForInTenthsOfAtMostTenSeconds) {
  for (const char* hint : {"4294967295", "60000"}) {
    SCOPED_TRACE(hint);
    Options(std::string("--stop-after 1000 --stop-hint ") + hint);
    ASSERT_EQ("OK", Call(start_, name_.c_str()));
    const Timed stop = CallWithin(stop_, 25000);
    ASSERT_TRUE(stop.ended) << "no answer within 25 s";
    EXPECT_EQ("OK", stop.answer);
    EXPECT_GE(stop.took, 900u);
    EXPECT_LT(stop.took, 15000u);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), SystemState(name_.c_str()));
  }
}

// A service that never stops: the failure answer once the 30 s budget is
// spent, not one huge hint later.
TEST_F(RunnableService, AServiceThatNeverStopsIsGivenUpAtTheEndOfTheBudget) {
  Options("--never-stop --stop-hint 4294967295 --lifetime 90000");
  ASSERT_EQ("OK", Call(start_, name_.c_str()));
  const Timed stop = CallWithin(stop_, 50000);
  ASSERT_TRUE(stop.ended) << "no answer within 50 s";
  EXPECT_EQ("errore", stop.answer);
  EXPECT_GE(stop.took, 29000u);
  EXPECT_LT(stop.took, 36000u);
  EXPECT_EQ(static_cast<DWORD>(SERVICE_STOP_PENDING), SystemState(name_.c_str()));
}

// A start that stays pending with a hint of 49 days and no progress: given
// up after the start's own bound of two minutes (and one look).
TEST_F(RunnableService, AStartWithoutProgressIsGivenUpWithinItsBound) {
  Options("--start-stall --start-hint 4294967295 --lifetime 240000");
  const Timed start = CallWithin(start_, 200000);
  ASSERT_TRUE(start.ended) << "no answer within 200 s";
  EXPECT_EQ("errore", start.answer);
  EXPECT_GE(start.took, 120000u);
  EXPECT_LT(start.took, 150000u);
}

}  // namespace
