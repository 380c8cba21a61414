// CountWords: the number of words of a find, until or filename text, as the matcher's word
// windows count them: 1, plus one for every space that is followed by a non-space character.
#pragma once

int CountWords(const char* text);
