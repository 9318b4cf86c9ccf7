#include "ui/ExtCtrls.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kadrograf {

namespace {

constexpr QRgb Opaque = 0xFF000000;

// A colour value (red in the low byte) as Qt's 0xAARRGGBB, opaque.
QRgb ToQRgb(TColor Color) { return qRgb(GetRValue(Color), GetGValue(Color), GetBValue(Color)); }

}  // namespace

TDeviceScale DeviceScale(double Zoom, qreal Ratio) {
    const double scale = Zoom * Ratio;
    if (scale >= 1 || scale <= 0) return {std::max(1, int(std::lround(scale))), 1};
    return {1, std::max(1, int(std::lround(1 / scale)))};
}

QImage ToQImage(const TBitmap& Bitmap, bool Transparent, TColor Key) {
    if (Bitmap.Empty()) return {};
    QImage image(Bitmap.Width(), Bitmap.Height(), Transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const bool keyed = Transparent && Key != clNone;
    const QRgb key = ToQRgb(Key);
    auto shown = [&](QRgb Rgb) { return keyed && Rgb == key ? QRgb(0) : Rgb; };

    // Paletted pixels go through a table of the palette's colours as drawn; direct
    // pixels hold 0xXXRRGGBB, of which the colour is the low 24 bits.
    std::vector<QRgb> table;
    for (const TRGBQuad& q : Bitmap.Palette()) table.push_back(shown(qRgb(q.Red, q.Green, q.Blue)));
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const uint32_t* in = Bitmap.ScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            if (Bitmap.IsPaletted())
                out[x] = in[x] < table.size() ? table[in[x]] : Opaque;
            else
                out[x] = shown(Opaque | (in[x] & 0xFFFFFF));
        }
    }
    return image;
}

TImage::TImage(QWidget* Parent) : QWidget(Parent) {}

void TImage::LoadFromStream(TStream& Stream) {
    const TColor key = FBitmap.TransparentColor;
    FBitmap.LoadFromStream(Stream);
    FBitmap.TransparentColor = key;
    Changed();
}

void TImage::SetBitmap(TBitmap Bitmap) {
    const TColor key = FBitmap.TransparentColor;
    FBitmap = std::move(Bitmap);
    FBitmap.TransparentColor = key;
    Changed();
}

void TImage::Clear() { SetBitmap(TBitmap()); }

void TImage::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed();
}

void TImage::SetTransparentColor(TColor Color) {
    if (Color == FBitmap.TransparentColor) return;
    FBitmap.TransparentColor = Color;
    Changed();
}

void TImage::SetAutoSize(bool Value) {
    FAutoSize = Value;
    Changed();
}

void TImage::SetZoom(double Value) {
    if (!(Value > 0) || Value == FZoom) return;
    FZoom = Value;
    FitToBitmap();
    update();
}

QSize TImage::ShownSize(QSize Size) const {
    const qreal ratio = devicePixelRatioF();
    const TDeviceScale scale = DeviceScale(FZoom, ratio);
    const auto shown = [&](int Pixels) {
        const int device = (Pixels + scale.Down - 1) / scale.Down * scale.Up;
        return int(std::ceil(device / ratio));
    };
    return {shown(Size.width()), shown(Size.height())};
}

void TImage::Changed() {
    FPicture = ToQImage(FBitmap, FTransparent, FBitmap.TransparentColor);
    FReduced = {};
    FReducedBy = 0;
    FitToBitmap();
    update();
}

void TImage::FitToBitmap() {
    if (FAutoSize) resize(ShownSize(QSize(FBitmap.Width(), FBitmap.Height())));
}

bool TImage::event(QEvent* Event) {
    if (Event->type() == QEvent::ScreenChangeInternal) FitToBitmap();
    return QWidget::event(Event);
}

// Nearest-neighbour in device pixels: the painter's scale is the ratio of the device
// painted on (the screen's, or a picture's when rendered), and every bitmap pixel
// becomes a square of a whole number of them, each taking that pixel's colour.
void TImage::paintEvent(QPaintEvent*) {
    if (FPicture.isNull()) return;
    QPainter painter(this);
    const qreal ratio = painter.deviceTransform().m11();
    const TDeviceScale scale = DeviceScale(FZoom, ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.scale(1 / ratio, 1 / ratio);
    if (scale.Down == 1) {
        painter.drawImage(QRect(0, 0, FPicture.width() * scale.Up, FPicture.height() * scale.Up), FPicture);
        return;
    }
    // Reduced once for each step, not on every paint: Qt's smooth scaling averages the
    // pixels each device pixel covers.
    if (FReducedBy != scale.Down) {
        FReduced = FPicture.scaled((FPicture.width() + scale.Down - 1) / scale.Down,
                                   (FPicture.height() + scale.Down - 1) / scale.Down, Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
        FReducedBy = scale.Down;
    }
    painter.drawImage(QPoint(0, 0), FReduced);
}

}  // namespace kadrograf
