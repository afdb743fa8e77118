/*
 * Turns an xwd dump into a QImage. ReadXwd reads 25 big-endian 32-bit header words and accepts
 * only version 7, ZPixmap, TrueColor or DirectColor, at 24 or 32 bits per pixel. The pixel data
 * starts after the header and its colour entries. Each pixel is assembled from its bytes in the
 * file's byte order. channel then scales the bits under each colour mask to eight bits for an
 * RGB32 image. Any header or size check that fails gives a null image.
 */
#include "XwdImage.h"

#include <QtEndian>

#include <cstdint>

namespace testsupport {
namespace {

// The header's fields, each a 32-bit big-endian number, in file order.
enum Field {
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColourCount,
    // The fixed header is read as 25 words; kColourCount is word 19, and the named fields above
    // map to words 0 to 19.
    kFieldCount = 25
};

constexpr uint32_t kVersion = 7;
constexpr uint32_t kZPixmap = 2;
constexpr uint32_t kTrueColor = 4;
constexpr uint32_t kDirectColor = 5;
constexpr qsizetype kColourEntrySize = 12;

// Counts the zero bits below the mask's lowest set bit, e.g. 0xff00 gives 8; a zero mask gives 0.
int shiftOf(uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// One colour channel scaled to eight bits.
int channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = shiftOf(mask);
    const uint32_t max = mask >> shift;
    // Example: mask 0xf800 gives shift 11 and max 31; channel bits 31 give 255, and 16 give
    // 16*255/31 = 131.
    return static_cast<int>(((pixel & mask) >> shift) * 255u / max);
}

} // namespace

QImage ReadXwd(const QByteArray& dump)
{
    // Too short to hold even the fixed header words.
    if (dump.size() < kFieldCount * 4)
        return {};
    uint32_t field[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i)
        field[i] = qFromBigEndian<uint32_t>(dump.constData() + i * 4);
    const uint32_t bitsPerPixel = field[kBitsPerPixel];
    if (field[kFileVersion] != kVersion || field[kPixmapFormat] != kZPixmap
        || (field[kVisualClass] != kTrueColor && field[kVisualClass] != kDirectColor)
        || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return {};
    const int width = static_cast<int>(field[kPixmapWidth]);
    const int height = static_cast<int>(field[kPixmapHeight]);
    const qsizetype stride = field[kBytesPerLine];
    // Pixels start after the header size the file states, plus 12 bytes for each colour entry.
    const qsizetype start = qsizetype(field[kHeaderSize]) + qsizetype(field[kColourCount]) * kColourEntrySize;
    const qsizetype bytesPerPixel = bitsPerPixel / 8;
    // Each row must hold width whole pixels, and every row must fit inside the dump.
    if (width <= 0 || height <= 0 || stride < width * bytesPerPixel || start + stride * height > dump.size())
        return {};
    // A byte-order word of zero means least significant byte first.
    const bool mostSignificantFirst = field[kByteOrder] != 0;

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(dump.constData() + start + stride * y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar* p = line + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (qsizetype b = 0; b < bytesPerPixel; ++b) {
                // Example: 32-bit bytes 11 22 33 44, least significant first, read as b = 3, 2, 1,
                // 0, give pixel 0x44332211.
                const qsizetype at = mostSignificantFirst ? b : bytesPerPixel - 1 - b;
                pixel = (pixel << 8) | p[at];
            }
            out[x] = qRgb(channel(pixel, field[kRedMask]), channel(pixel, field[kGreenMask]), channel(pixel, field[kBlueMask]));
        }
    }
    return image;
}

} // namespace testsupport
