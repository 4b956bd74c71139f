# Settings shared by every tree. TREE is host, linux-i386 or win32.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
add_compile_options(-Wall -Wextra)

set(TREE_IS_HOST OFF)
set(TREE_IS_LINUX OFF)
set(TREE_IS_WIN32 OFF)
if(TREE STREQUAL "host")
  set(TREE_IS_HOST ON)
  set(TREE_IS_LINUX ON)
  set(LINUX_LIB_SUFFIX 64)
  set(JDK_ARCH amd64)
elseif(TREE STREQUAL "linux-i386")
  set(TREE_IS_LINUX ON)
  set(LINUX_LIB_SUFFIX 32)
  set(JDK_ARCH i386)
elseif(TREE STREQUAL "win32")
  set(TREE_IS_WIN32 ON)
else()
  message(FATAL_ERROR "TREE must be host, linux-i386 or win32, not '${TREE}'")
endif()

if(NOT DEFINED DELIVERABLE_DIR)
  set(DELIVERABLE_DIR "${CMAKE_BINARY_DIR}/out")
endif()
file(MAKE_DIRECTORY "${DELIVERABLE_DIR}")

# The scrambler key, one build setting for all trees; a tree configured on
# its own takes the default.
if(DEFINED SCRAMBLER_KEY_FILE)
  file(READ "${SCRAMBLER_KEY_FILE}" SCRAMBLER_KEY)
elseif(NOT DEFINED SCRAMBLER_KEY)
  set(SCRAMBLER_KEY "Kq7#vR2m!Tz9pW4x@L")
endif()
string(LENGTH "${SCRAMBLER_KEY}" _key_len)
if(NOT _key_len EQUAL 18 OR NOT SCRAMBLER_KEY MATCHES "^[ -~]+$")
  message(FATAL_ERROR "SCRAMBLER_KEY must be exactly 18 printable ASCII characters")
endif()
set(_key_bytes "")
foreach(i RANGE 17)
  string(SUBSTRING "${SCRAMBLER_KEY}" ${i} 1 _c)
  string(HEX "${_c}" _hex)
  list(APPEND _key_bytes "0x${_hex}")
endforeach()
list(JOIN _key_bytes ", " _key_bytes)
set(GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(CONFIGURE OUTPUT "${GENERATED_DIR}/scrambler_key.h" CONTENT
  "// Generated from the build setting SCRAMBLER_KEY.\n#pragma once\n#define SCRAMBLER_KEY_BYTES ${_key_bytes}\n")

# JNI headers come from the amd64 JDK; the machine-dependent part is
# Linux's own header or, for Windows, ours.
set(JDK_AMD64_HOME "/usr/lib/jvm/java-17-openjdk-amd64" CACHE PATH "OpenJDK 17 for amd64 (headers, javac, java)")
set(JDK_I386_HOME "/usr/lib/jvm/java-17-openjdk-i386" CACHE PATH "OpenJDK 17 runtime for i386")
if(TREE_IS_WIN32)
  set(JNI_INCLUDE_DIRS "${CMAKE_SOURCE_DIR}/native/windows/include" "${JDK_AMD64_HOME}/include")
else()
  set(JNI_INCLUDE_DIRS "${JDK_AMD64_HOME}/include" "${JDK_AMD64_HOME}/include/linux")
endif()
if(JDK_ARCH STREQUAL "i386")
  set(TREE_JAVA "${JDK_I386_HOME}/bin/java")
else()
  set(TREE_JAVA "${JDK_AMD64_HOME}/bin/java")
endif()
set(JAVAC "${JDK_AMD64_HOME}/bin/javac")
set(JUNIT_CONSOLE_JAR "/usr/share/java/junit-platform-console-standalone.jar" CACHE FILEPATH "JUnit 5 console launcher")

# Sanitizers for the host unit tests and fuzzers.
set(SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# A host unit test: built and linked with the sanitizers and GoogleTest's
# main; each case is a ctest entry named PREFIX followed by Suite.Case.
function(host_unit_test target prefix)
  target_compile_options(${target} PRIVATE ${SANITIZE_FLAGS})
  target_link_options(${target} PRIVATE ${SANITIZE_FLAGS})
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}" DISCOVERY_MODE PRE_TEST)
endfunction()

# GoogleTest from Debian's sources, built with this tree's compiler.
if(TREE_IS_HOST OR TREE_IS_WIN32)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  if(TREE_IS_WIN32)
    # The win32 thread variant of MinGW-w64 has no std::mutex: GoogleTest's
    # one use of it is replaced through its customisation header, which must
    # come before GoogleTest's own in every target of the tree.
    include_directories(BEFORE "${CMAKE_SOURCE_DIR}/tests/gtest_win32")
  endif()
  add_subdirectory(/usr/src/googletest/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(TREE_IS_WIN32)
    target_sources(gtest PRIVATE "${CMAKE_SOURCE_DIR}/tests/gtest_win32/notification.cpp")
  endif()
  include(GoogleTest)
endif()

enable_testing()

# Linux shared libraries need nothing but libc at run time.
function(linux_jni_library target output_name)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${DELIVERABLE_DIR}")
  target_include_directories(${target} PRIVATE ${JNI_INCLUDE_DIRS})
  # No exceptions cross into the JVM; without them nothing pulls in the C++
  # unwinder, which would make the library need the dynamic loader too.
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
  # Static run-time libraries stay private: only our own symbols are exported.
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--as-needed -Wl,--exclude-libs,ALL
    -static-libstdc++ -static-libgcc)
  ship_stripped(${target})
endfunction()

# What DELIVERABLE_DIR holds is what ships: optimised, without debug
# information or symbol tables. The debug information of each file is kept
# in DEBUG_INFO_DIR (NAME.debug), for crash analysis; the Linux libraries
# name theirs in a debug link. Tests that check or load a deliverable use
# the stripped file, since the strip runs as the last step of its build.
if(NOT DEFINED DEBUG_INFO_DIR)
  set(DEBUG_INFO_DIR "${CMAKE_BINARY_DIR}/debug")
endif()
function(ship_stripped target)
  set(file "$<TARGET_FILE:${target}>")
  set(debug "${DEBUG_INFO_DIR}/$<TARGET_FILE_NAME:${target}>.debug")
  set(link_debug_info "")
  if(NOT TREE_IS_WIN32)
    set(link_debug_info COMMAND "${CMAKE_OBJCOPY}" "--add-gnu-debuglink=${debug}" "${file}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${DEBUG_INFO_DIR}"
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${file}" "${debug}"
    COMMAND "${CMAKE_STRIP}" --strip-all "${file}"
    ${link_debug_info}
    VERBATIM)
endfunction()

# Windows programs and libraries carry their run-time library.
function(win32_static_runtime target)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()
