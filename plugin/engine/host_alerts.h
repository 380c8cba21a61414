// The plug-in's alerts for host errors and the host's busy cursor, shared by every engine step
// that runs host calls in a frame.
#pragma once

#include "acro/as_types.h"

// Shows `format` with the host error's text (255 bytes) for its first "%s" and, when given,
// `file` for a second one, in a host alert.
void AlertHostError(const char* format, ASErrorCode code, const char* file = nullptr);

// Makes the host's standard busy cursor (number 1112) the current cursor, when the host has one.
void ShowBusyCursor();
