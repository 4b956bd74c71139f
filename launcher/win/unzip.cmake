# The extraction jobs of installer.exe: code, dialog 131 and the two "ZIP"
# resources. Included by this folder's list before the program is made.
# The two archives come from launcher/payload (its build settings
# RUNTIME_ARCHIVE and SETUP_DIR, else the demo payload).
set(_vm_zip "${PAYLOAD_RUNTIME_ZIP}")
set(_setup_zip "${PAYLOAD_SETUP_ZIP}")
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
