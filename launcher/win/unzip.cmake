# The extraction jobs of installer.exe: code, dialog 131 and the two "ZIP"
# resources. Included by this folder's list before the program is made.
set(INSTALLER_VM_ZIP "" CACHE FILEPATH
    "Runtime archive carried as resource ZIP 130 (empty: a small archive made by the build)")
set(INSTALLER_SETUP_ZIP "" CACHE FILEPATH
    "Setup archive carried as resource ZIP 135 (empty: a small archive made by the build)")

set(_vm_zip "${INSTALLER_VM_ZIP}")
set(_setup_zip "${INSTALLER_SETUP_ZIP}")
if(NOT _vm_zip OR NOT _setup_zip)
  set(_default_vm "${CMAKE_CURRENT_BINARY_DIR}/payload/vm.zip")
  set(_default_setup "${CMAKE_CURRENT_BINARY_DIR}/payload/setup.zip")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/payload")
  add_custom_command(OUTPUT "${_default_vm}" "${_default_setup}"
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/make_default_archives.py"
            "${_default_vm}" "${_default_setup}"
    DEPENDS make_default_archives.py
    COMMENT "Writing the default runtime and setup archives")
  set_property(GLOBAL APPEND PROPERTY INSTALLER_GENERATED_RESOURCES "${_default_vm}" "${_default_setup}")
  if(NOT _vm_zip)
    set(_vm_zip "${_default_vm}")
  endif()
  if(NOT _setup_zip)
    set(_setup_zip "${_default_setup}")
  endif()
endif()

set(INSTALLER_VM_ZIP_FILE "${_vm_zip}")
set(INSTALLER_SETUP_ZIP_FILE "${_setup_zip}")
configure_file(unzip_payload.rc.in "${CMAKE_CURRENT_BINARY_DIR}/unzip_payload.rc" @ONLY)
set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/unzip_payload.rc" APPEND PROPERTY OBJECT_DEPENDS
  "${_vm_zip}" "${_setup_zip}" "${CMAKE_CURRENT_SOURCE_DIR}/resource.h")
set_property(SOURCE unzip_dialog.rc APPEND PROPERTY OBJECT_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/resource.h" "${CMAKE_CURRENT_SOURCE_DIR}/unzip_resource.h")
set_property(GLOBAL APPEND PROPERTY INSTALLER_RESOURCE_SCRIPTS
  "${CMAKE_CURRENT_SOURCE_DIR}/unzip_dialog.rc" "${CMAKE_CURRENT_BINARY_DIR}/unzip_payload.rc")

target_sources(launcher_win PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/unzip_job.cpp")
target_link_libraries(launcher_win PUBLIC zipkit)
