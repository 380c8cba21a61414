/*
 * Loads the PNG with QImage, checks its size, and counts the pixels whose qGray level is below 96.
 */
#include "window_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace qbtest {

void ExpectDrawnWindow(const std::string& png, int minWidth, int minHeight, int minDarkPixels) {
    const QImage image(QString::fromStdString(png));
    // ASSERT returns from the function, so a null image is never scanned.
    ASSERT_FALSE(image.isNull()) << png << " does not load as a picture";
    EXPECT_GE(image.width(), minWidth) << png;
    EXPECT_GE(image.height(), minHeight) << png;
    int darkPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) darkPixels += qGray(image.pixel(x, y)) < 96;
    }
    EXPECT_GE(darkPixels, minDarkPixels) << png << ": too few texts drawn";
}

}  // namespace qbtest
