include(ExternalProject)

set(SCRAMBLER_KEY "Kq7#vR2m!Tz9pW4x@L" CACHE STRING
    "Key of the password scrambler: 18 printable ASCII characters, the same in every build")
string(LENGTH "${SCRAMBLER_KEY}" _key_len)
if(NOT _key_len EQUAL 18 OR NOT SCRAMBLER_KEY MATCHES "^[ -~]+$")
  message(FATAL_ERROR "SCRAMBLER_KEY must be exactly 18 printable ASCII characters")
endif()
# Handed to the trees as a file: the key may hold characters that a command
# line or a cache script would take apart.
file(WRITE "${CMAKE_BINARY_DIR}/scrambler_key.txt" "${SCRAMBLER_KEY}")

# The payload of installer.exe; empty settings give the demo payload.
set(RUNTIME_ARCHIVE "" CACHE FILEPATH "ZIP of the Java runtime (members from bin/); empty for the demo")
set(SETUP_DIR "" CACHE PATH "Folder with setup.jar and its Java libraries; empty for the demo")

set(DELIVERABLE_DIR "${CMAKE_BINARY_DIR}/out")
file(MAKE_DIRECTORY "${DELIVERABLE_DIR}")

set(TARNWICK_COMPANY_NAME "QUORVANE" CACHE STRING
    "Company name in the version resource of tarnwick.dll (letters, digits, blanks and . , & -; written in capitals)")

set(_common_args
  "-DTARNWICK_COMPANY_NAME=${TARNWICK_COMPANY_NAME}"
  -DSCRAMBLER_KEY_FILE=${CMAKE_BINARY_DIR}/scrambler_key.txt
  -DDELIVERABLE_DIR=${DELIVERABLE_DIR}
  -DDEBUG_INFO_DIR=${CMAKE_BINARY_DIR}/debug
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DRUNTIME_ARCHIVE=${RUNTIME_ARCHIVE}
  -DSETUP_DIR=${SETUP_DIR})

set(_trees host linux-i386 win32)
set(_toolchain_host "${CMAKE_SOURCE_DIR}/cmake/toolchain-host.cmake")
set(_toolchain_linux-i386 "${CMAKE_SOURCE_DIR}/cmake/toolchain-linux-i386.cmake")
set(_toolchain_win32 "${CMAKE_SOURCE_DIR}/cmake/toolchain-win32.cmake")

set(_previous "")
foreach(tree IN LISTS _trees)
  ExternalProject_Add(${tree}
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${CMAKE_BINARY_DIR}/${tree}"
    CMAKE_GENERATOR "${CMAKE_GENERATOR}"
    CMAKE_ARGS -DTREE=${tree} -DCMAKE_TOOLCHAIN_FILE=${_toolchain_${tree}} ${_common_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON
    DEPENDS ${_previous})
  # Later trees use what earlier ones built (the win32 payload carries the
  # Linux libraries), so the trees build in order; each builds in parallel.
  set(_previous ${tree})
endforeach()

enable_testing()
set(_subdirs "")
foreach(tree IN LISTS _trees)
  string(APPEND _subdirs "subdirs(\"${CMAKE_BINARY_DIR}/${tree}\")\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/trees.ctest.cmake" "${_subdirs}")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_BINARY_DIR}/trees.ctest.cmake")

# Tests that need the deliverables of several trees.
add_subdirectory(tests/cross)
