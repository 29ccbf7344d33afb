// The calling thread's last system error code, as platform calls set it on failure.
#pragma once

#include <orvex/types.h>

DWORD GetLastError();
void SetLastError(DWORD code);

// Codes this host sets.
enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_INVALID_HANDLE = 6,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
};
