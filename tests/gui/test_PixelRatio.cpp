// Pictures on a screen of the device pixel ratio the run sets (QT_SCALE_FACTOR; CTest
// runs this at 1.25, 1.5, 1.75 and 2): every bitmap pixel is drawn as a square of the
// same whole number of device pixels, the nearest to the zoom's, so that pixel art stays
// even; the control is just large enough to scroll to the last of them.
#include <QScrollArea>
#include <QTest>

#include <cmath>

#include "MainWindowFixture.h"
#include "app/MainUnit.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"

using namespace kadrograf;

namespace {

using PixelRatio = MainWindowTest;

// A 5 x 3 checkerboard of red and blue on black: odd in both sizes, and each pixel's
// extent shows against its neighbours.
rw::Bam Checkerboard() {
    rw::Bam bam;
    rw::SetColor(bam.Pal, 0, 0, 0, 0);
    rw::SetColor(bam.Pal, 1, 255, 0, 0);
    rw::SetColor(bam.Pal, 2, 0, 0, 255);
    rw::BamFrame frame{.Width = 5, .Height = 3};
    for (int i = 0; i < 15; ++i) frame.Pixels.push_back(uint8_t(1 + i % 2));
    bam.Frames = {frame};
    bam.Cycles = {{.Frames = {0}}};
    return bam;
}

TEST_F(PixelRatio, EveryBitmapPixelCoversTheSameWholeNumberOfDevicePixels) {
    const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_GT(ratio, 0) << "run with QT_SCALE_FACTOR set";
    ASSERT_DOUBLE_EQ(Form1->devicePixelRatioF(), ratio);
    Save("board.bam", rw::WriteBam(Checkerboard()));
    ClickFile(QStringLiteral("board.bam"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const QImage picture = Form1->Image1->Picture();
    ASSERT_EQ(picture.size(), QSize(5, 3));

    for (const int zoom : {1, 2, 3, 8}) {
        Form1->SetZoom(zoom);
        const QImage shown = Form1->ScrollBox1->viewport()->grab().toImage();
        // The square's side, from the first run of the top row
        int side = 0;
        while (side < shown.width() && shown.pixel(side, 0) == picture.pixel(0, 0)) ++side;
        EXPECT_LE(std::abs(side - zoom * ratio), 0.5) << side << " device pixels at " << zoom << "x";
        ASSERT_GE(side, 1);
        const QSize drawn = picture.size() * side;
        ASSERT_TRUE(QRect(QPoint(), shown.size()).contains(QRect(QPoint(), drawn + QSize(1, 1))));
        // The picture, then the background in the column and the row after it
        for (int y = 0; y <= drawn.height(); ++y)
            for (int x = 0; x <= drawn.width(); ++x) {
                const bool inside = x < drawn.width() && y < drawn.height();
                const QRgb expected = inside ? picture.pixel(x / side, y / side) : qRgb(0, 0, 0);
                ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y << " at " << zoom << "x";
            }
        // Scrolling reaches the last device pixel and less than one logical pixel beyond
        const QSizeF control = QSizeF(Form1->Image1->size()) * ratio;
        EXPECT_GE(control.width(), drawn.width()) << zoom << "x";
        EXPECT_LT(control.width(), drawn.width() + ratio) << zoom << "x";
        EXPECT_GE(control.height(), drawn.height()) << zoom << "x";
        EXPECT_LT(control.height(), drawn.height() + ratio) << zoom << "x";
    }
}

}  // namespace
