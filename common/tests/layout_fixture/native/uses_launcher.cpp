// A library that compiles a source of the launcher.
#include "../../launcher/core/os_name.h"
