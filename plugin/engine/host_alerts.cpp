/*
 * Host-side helpers that keep no state: alerts built from a host error's text, and the busy
 * cursor.
 */
#include "engine/host_alerts.h"

#include <cstdio>

#include "acro/host_calls.h"

void AlertHostError(const char* format, ASErrorCode code, const char* file) {
    char error[256] = {};
    // The limit of 255 leaves the last of the 256 zeroed bytes as the terminator.
    ASGetErrorString(code, error, 255);
    char message[1536];
    std::snprintf(message, sizeof message, format, error, file ? file : "");
    AVAlertNote(message);
}

void ShowBusyCursor() {
    constexpr ASInt32 kBusyCursor = 1112;
    if (AVCursor busy = AVSysGetStandardCursor(kBusyCursor)) AVSysSetCursor(busy);
}
