/*
 * Builds the whole BMP file image of the 20 by 20 tool button at compile time and answers its
 * address as the icon handle. A static_assert checks the picture rows first. MakeBitmapFile then
 * writes both headers and the colour table, and packs the palette digits two pixels to a byte,
 * bottom row first. The result sits in a constinit array, so it exists before any code runs.
 */
#include "shell/tool_bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kSide = 20;

// The picture, top row first, one palette index (hex digit) per pixel: a page with lines of
// text on the button face, cut across by a dashed red line.
constexpr const char* kPicture[kSide] = {
    "77777777777777777777",  //
    "77770000000000007777",  //
    "77770ffffffffff07777",  //
    "77770f88888888f07777",  //
    "77770ffffffffff07777",  //
    "77770f888888fff07777",  //
    "77770ffffffffff07777",  //
    "77770f88888888f07777",  //
    "77770ffffffffff07777",  //
    "99799799799799799799",  //
    "77770ffffffffff07777",  //
    "77770f88888888f07777",  //
    "77770ffffffffff07777",  //
    "77770f8888888ff07777",  //
    "77770ffffffffff07777",  //
    "77770f88888888f07777",  //
    "77770ffffffffff07777",  //
    "77770ffffffffff07777",  //
    "77770000000000007777",  //
    "77777777777777777777",  //
};

// The 16 standard colours as red, green, blue.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// Pixels start after the 14 + 40 header bytes and sixteen four-byte colour entries, at byte 118.
constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * 16;
// 20 pixels of 4 bits are 80 bits, rounded up to three 32-bit words, so each row takes 12 bytes of
// which 10 hold pixels.
constexpr std::size_t kRowSize = ((kSide * 4 + 31) / 32) * 4;  // rows padded to 4 bytes
// 118 + 12 × 20 = 358 bytes in all.
constexpr std::size_t kFileSize = kPixelOffset + kRowSize * kSide;

using BitmapFile = std::array<unsigned char, kFileSize>;

// Writes value little-endian, lowest byte first; constexpr so MakeBitmapFile can run at compile
// time.
constexpr void Put(BitmapFile& file, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

constexpr int PaletteIndex(char digit) { return digit <= '9' ? digit - '0' : digit - 'a' + 10; }

constexpr BitmapFile MakeBitmapFile() {
    // Starts all zero, so compression, reserved fields, row padding and each colour's fourth byte
    // stay 0, and the |= packing below relies on empty bytes.
    BitmapFile file{};
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 2, kFileSize, 4);
    Put(file, 10, kPixelOffset, 4);
    Put(file, 14, kInfoHeaderSize, 4);
    Put(file, 18, kSide, 4);             // width
    Put(file, 22, kSide, 4);             // height: rows stored bottom-up
    Put(file, 26, 1, 2);                 // planes
    Put(file, 28, 4, 2);                 // bits per pixel
    Put(file, 34, kRowSize * kSide, 4);  // image size; no compression
    Put(file, 46, 16, 4);                // colours used
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t at = kFileHeaderSize + kInfoHeaderSize + 4 * i;
        file[at] = kPalette[i] & 0xFF;             // blue
        file[at + 1] = (kPalette[i] >> 8) & 0xFF;  // green
        file[at + 2] = kPalette[i] >> 16;          // red
    }
    for (int row = 0; row < kSide; ++row) {
        // The stored rows run bottom-up, so picture row 0 lands in the last one, at 118 + 12 × 19
        // = 346.
        const std::size_t rowStart = kPixelOffset + kRowSize * (kSide - 1 - row);
        for (int column = 0; column < kSide; ++column) {
            const int index = PaletteIndex(kPicture[row][column]);
            unsigned char& pair = file[rowStart + column / 2];
            // Even columns take the high nibble and odd ones the low: column 5 goes to the low
            // half of the row's byte 2.
            pair |= column % 2 == 0 ? index << 4 : index;
        }
    }
    return file;
}

constexpr bool PictureIsWellFormed() {
    for (const char* row : kPicture) {
        int length = 0;
        for (; row[length] != '\0'; ++length) {
            const char c = row[length];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        }
        if (length != kSide) return false;
    }
    return true;
}
static_assert(PictureIsWellFormed(), "every row holds 20 palette digits");

constinit const BitmapFile kToolButtonBitmap = MakeBitmapFile();

}  // namespace

// Any other id gets null; every call for IDB_TOOLBUTTON answers the same one image rather than a
// copy.
AVIcon LoadBitmapResource(UINT id) {
    if (id != IDB_TOOLBUTTON) return nullptr;
    return const_cast<unsigned char*>(kToolButtonBitmap.data());
}
