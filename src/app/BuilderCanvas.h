// TBuilderCanvas: the builder window's frame on show, at a zoom, over a checkerboard,
// with its hot spot as a cross and, as an onion skin, another frame faintly beneath it
// (placed so that the two hot spots meet). A click names the pixel under it and the arrow
// keys a step of one pixel; the window decides what they do to the hot spot.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "formats/PngImage.h"

namespace kadrograf {

struct TInputFrame;

// Picture as a Qt image with straight alpha: an Indexed picture's transparent entry at
// alpha 0. Empty for an empty picture.
QImage FrameImage(const TPngImage& Picture);

class TBuilderCanvas : public QWidget {
    Q_OBJECT

public:
    explicit TBuilderCanvas(QWidget* Parent = nullptr);

    // Shows Frame (none: nothing) with Under beneath it as the onion skin (none: no skin).
    // The canvas keeps neither: call again after either changes.
    void ShowFrame(const TInputFrame* Frame, const TInputFrame* Under);
    int Zoom() const { return FZoom; }
    void SetZoom(int Zoom);

signals:
    // The frame's pixel X, Y (from its top left; outside the frame too) was clicked.
    void PixelClicked(int X, int Y);
    // An arrow key asked to move the hot spot by DX, DY.
    void StepPressed(int DX, int DY);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // Takes the size of what is shown: the frame, its hot spot and the skin, with a margin.
    void Fit();

    QImage FPicture, FUnder;
    QPoint FCenter;       // the hot spot, in the frame's pixels
    QPoint FUnderPlace;   // the skin's top left, in the frame's pixels
    QRect FShown;         // the frame's pixels on show
    bool FHasFrame = false;
    int FZoom = 1;
};

}  // namespace kadrograf
