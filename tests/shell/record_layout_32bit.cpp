// The host records' byte offsets in the 32-bit build: the layout header compiled with -m32.
#include "shell/record_layout.h"

static_assert(sizeof(void*) == 4, "compile this file for the 32-bit build (-m32)");
