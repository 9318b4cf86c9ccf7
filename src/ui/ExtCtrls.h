// TImage: the picture control. It holds a TBitmap, sizes itself to it (auto-size), and
// in transparent mode leaves out every pixel of the bitmap's fixed transparent colour.
// It draws each bitmap pixel as a square of a whole number of device pixels, Zoom x the
// device pixel ratio rounded, unsmoothed, so that enlarged pixels stay crisp and even at
// fractional ratios too (1.25, 1.5, 1.75) as at whole ones.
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

    // Logical pixels per bitmap pixel, 1 or more, before rounding to device pixels.
    int Zoom() const { return FZoom; }
    void SetZoom(int Value);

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
    bool FTransparent = false;
    bool FAutoSize = false;
    int FZoom = 1;
};

// Device pixels each bitmap pixel covers each way at Zoom and device pixel ratio Ratio:
// Zoom x Ratio rounded, at least 1.
int DevicePixelsPerPixel(int Zoom, qreal Ratio);

// The bitmap as a Qt image; with Transparent, pixels of colour Key (unless clNone) get
// alpha 0.
QImage ToQImage(const TBitmap& Bitmap, bool Transparent, TColor Key);

}  // namespace kadrograf
