// Controls of the progress dialog IDD_UNZIP_PROGRESS (131), for the
// resource script and the code.
#pragma once

#define IDC_PROGRESS 1000
#define IDC_CAPTION 1001
#define IDC_FILENAME 1002
#define IDC_PERCENT 1003
#define IDI_UNZIP_DIALOG_ICON 133
