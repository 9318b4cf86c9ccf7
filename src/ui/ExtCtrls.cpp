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

int DevicePixelsPerPixel(int Zoom, qreal Ratio) { return std::max(1, int(std::lround(Zoom * Ratio))); }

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

void TImage::SetZoom(int Value) {
    Value = std::max(Value, 1);
    if (Value == FZoom) return;
    FZoom = Value;
    FitToBitmap();
    update();
}

QSize TImage::ShownSize(QSize Size) const {
    const qreal ratio = devicePixelRatioF();
    const int device = DevicePixelsPerPixel(FZoom, ratio);
    return {int(std::ceil(Size.width() * device / ratio)), int(std::ceil(Size.height() * device / ratio))};
}

void TImage::Changed() {
    FPicture = ToQImage(FBitmap, FTransparent, FBitmap.TransparentColor);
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
    const int device = DevicePixelsPerPixel(FZoom, ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(QRect(0, 0, FPicture.width() * device, FPicture.height() * device), FPicture);
}

}  // namespace kadrograf
