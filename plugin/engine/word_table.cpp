#include "engine/word_table.h"

WordTable g_positionWords;
WordTable g_addressWords;
