// TImage: the picture control. It holds a TBitmap, sizes itself to it (auto-size), and
// in transparent mode leaves out every pixel of the bitmap's fixed transparent colour.
// It draws each bitmap pixel as a square of a whole number of device pixels, Zoom x the
// device pixel ratio rounded, unsmoothed, so that enlarged pixels stay crisp and even at
// fractional ratios too (1.25, 1.5, 1.75) as at whole ones. Below one device pixel a
// pixel (a zoom of 1/2 or 1/4, for pictures larger than the window), each square of a
// whole number of bitmap pixels becomes one device pixel of their mean colour.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/Bitmap.h"

namespace kadrograf {

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* Parent = nullptr);

    const TBitmap& Bitmap() const { return FBitmap; }
    // Loads a BMP from the stream's position to its end (nothing there: an empty
    // bitmap). The transparent colour stays as it was set.
    void LoadFromStream(TStream& Stream);
    // Shows Bitmap in place of the one held.
    void SetBitmap(TBitmap Bitmap);
    // Empties the bitmap: 0 x 0 pixels.
    void Clear();

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // The bitmap's fixed transparent colour; it stays in force across loads.
    TColor TransparentColor() const { return FBitmap.TransparentColor; }
    void SetTransparentColor(TColor Color);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // Logical pixels per bitmap pixel, before rounding to device pixels: 1 or more, or a
    // fraction (1/2, 1/4) that shows a picture smaller.
    double Zoom() const { return FZoom; }
    void SetZoom(double Value);

    // What a bitmap of Size pixels takes on screen, in logical pixels (rounded up): the
    // size an auto-sized control takes for it.
    QSize ShownSize(QSize Size) const;

    // The picture as drawn: opaque, or with the left-out pixels at alpha 0.
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    // On a screen of another device pixel ratio the control takes its size anew.
    bool event(QEvent* Event) override;

private:
    // Renders the bitmap anew and takes its size when auto-sizing.
    void Changed();
    // Takes the size the bitmap is shown at, when auto-sizing.
    void FitToBitmap();

    TBitmap FBitmap;
    QImage FPicture;
    QImage FReduced;      // the picture at one device pixel to FReducedBy pixels each way
    int FReducedBy = 0;
    bool FTransparent = false;
    bool FAutoSize = false;
    double FZoom = 1;
};

// How bitmap pixels map to device pixels each way at Zoom and device pixel ratio Ratio:
// Up device pixels a bitmap pixel (Zoom x Ratio rounded, at least 1), or, where that
// is below one, one device pixel to Down bitmap pixels (its inverse rounded).
struct TDeviceScale {
    int Up = 1;
    int Down = 1;
    bool operator==(const TDeviceScale&) const = default;
};
TDeviceScale DeviceScale(double Zoom, qreal Ratio);

// The bitmap as a Qt image; with Transparent, pixels of colour Key (unless clNone) get
// alpha 0.
QImage ToQImage(const TBitmap& Bitmap, bool Transparent, TColor Key);

}  // namespace kadrograf
