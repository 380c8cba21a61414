// WordTable: the words of one or more pages with the whole-point position of each word's
// bottom-left corner, kept so that a search can look at all of them after the host's word
// enumeration has finished. Two instances: g_positionWords (the position tokens of the output
// naming) and g_addressWords (the recipient address search).
#pragma once

#include <string>
#include <vector>

struct WordTable {
    static constexpr int kCapacity = 32768;
    // A count of kCapacity + 1 marks a table that was offered more words than it holds.
    static constexpr int kOverflowed = kCapacity + 1;

    std::vector<std::string> text = std::vector<std::string>(kCapacity);
    std::vector<int> h = std::vector<int>(kCapacity);
    std::vector<int> v = std::vector<int>(kCapacity);
    int count = 0;

    // Forgets the words; the entries keep their old contents until appends overwrite them.
    void Clear() { count = 0; }
    bool Overflowed() const { return count > kCapacity; }
};

extern WordTable g_positionWords;
extern WordTable g_addressWords;
