/*
 * Scans each adjacent pair of bytes once, so null or empty text still answers 1.
 */
#include "dialogs/word_count.h"

#include <cstring>

int CountWords(const char* text) {
    int words = 1;
    const std::size_t length = text ? std::strlen(text) : 0;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == ' ' && text[i + 1] != ' ') ++words;
    }
    return words;
}
