// Resource and command ids of installer.exe.
#pragma once

#define IDS_APP_TITLE 103
#define IDD_ABOUTBOX 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDS_HELLO 106
#define IDI_INSTALLER 107
#define IDC_INSTALLER 109
#define IDS_CLASS_NAME 109

// Commands of the step sequencer, posted by the launcher to itself.
#define ID_GO 32771
#define ID_END_UNZIP_VM 32772
#define ID_END_UNZIP_SETUP 32773

// Taken by the payload and the progress dialog, added by their own scripts.
#define IDR_ZIP_JRE 130
#define IDD_UNZIP_PROGRESS 131
#define IDR_ZIP_SETUP 135

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
