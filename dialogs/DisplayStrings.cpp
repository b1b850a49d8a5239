#include "dialogs/DisplayStrings.h"

// One translation unit, in this order: each string is built from the ones
// defined above it, before any window exists.
const CString APP_WEB_ADDRESS = "www.kestrova.example";
const CString APP_TITLE = "Kestrova(" + APP_WEB_ADDRESS + ") ";
const CString APP_VERSION = " 1.0 ";
const CString APP_NOTICE = APP_WEB_ADDRESS + "示例程序";
