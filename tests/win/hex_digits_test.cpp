// The hexadecimal writer: two digits per byte in the case asked for, and numbers written as
// printf's "%X" and "%08X" write them.
#include "win/hex_digits.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using win::hex::LetterCase;

TEST(HexDigitsTest, BytesGiveTwoDigitsEachHighHalfFirst) {
    const unsigned char bytes[] = {0x00, 0x0A, 0xF0, 0x7F, 0xFF, 0x9C};
    EXPECT_EQ("000af07fff9c", win::hex::Digits(bytes, sizeof bytes, LetterCase::Lower));
    EXPECT_EQ("000AF07FFF9C", win::hex::Digits(bytes, sizeof bytes, LetterCase::Upper));
    EXPECT_EQ("", win::hex::Digits(bytes, 0, LetterCase::Upper));
}

TEST(HexDigitsTest, NumbersAreWrittenAsPrintfWritesThem) {
    for (std::uint32_t value :
         {0u, 1u, 0xAu, 0x10u, 0x20000u, 0x80020004u, 0x0F00BA12u, 0xFFFFFFFFu}) {
        char plain[16], padded[16], wide[16];
        std::snprintf(plain, sizeof plain, "%X", value);
        std::snprintf(padded, sizeof padded, "%08X", value);
        std::snprintf(wide, sizeof wide, "%010X", value);
        EXPECT_EQ(plain, win::hex::OfNumber(value)) << plain;
        EXPECT_EQ(padded, win::hex::OfNumber(value, 8)) << plain;
        EXPECT_EQ(wide, win::hex::OfNumber(value, 10)) << plain;
    }
}

}  // namespace
