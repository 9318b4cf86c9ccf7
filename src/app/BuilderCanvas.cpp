#include "app/BuilderCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "builder/Inputs.h"

namespace kadrograf {

namespace {

constexpr int Margin = 8;          // frame pixels shown round what the canvas holds
constexpr int CrossArm = 4;        // frame pixels each arm of the cross reaches
constexpr qreal SkinOpacity = 0.35;
const QColor CrossColour(255, 0, 255);

// Squares of Side logical pixels, light and lighter, two by two.
QPixmap Checkers(int Side) {
    QPixmap tile(2 * Side, 2 * Side);
    tile.fill(QColor(255, 255, 255));
    QPainter painter(&tile);
    painter.fillRect(Side, 0, Side, Side, QColor(204, 204, 204));
    painter.fillRect(0, Side, Side, Side, QColor(204, 204, 204));
    return tile;
}

}  // namespace

QImage FrameImage(const TPngImage& Picture) {
    if (Picture.Empty()) return {};
    const int width = int(Picture.Width), height = int(Picture.Height), stride = int(Picture.Stride());
    switch (Picture.Layout) {
        case TPngLayout::RGB:
            return QImage(Picture.Pixels.data(), width, height, stride, QImage::Format_RGB888).copy();
        case TPngLayout::RGBA:
            return QImage(Picture.Pixels.data(), width, height, stride, QImage::Format_RGBA8888).copy();
        case TPngLayout::Indexed: break;
    }
    QImage image = QImage(Picture.Pixels.data(), width, height, stride, QImage::Format_Indexed8).copy();
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (size_t i = 0; i < Picture.Palette.size(); ++i)
        table[qsizetype(i)] = qRgb(Picture.Palette[i].Red, Picture.Palette[i].Green, Picture.Palette[i].Blue);
    if (Picture.TransparentIndex) table[*Picture.TransparentIndex] = qRgba(0, 0, 0, 0);
    image.setColorTable(table);
    return image;
}

TBuilderCanvas::TBuilderCanvas(QWidget* Parent) : QWidget(Parent) {
    setFocusPolicy(Qt::StrongFocus);
    Fit();
}

void TBuilderCanvas::ShowFrame(const TInputFrame* Frame, const TInputFrame* Under) {
    FHasFrame = Frame != nullptr;
    FPicture = Frame ? FrameImage(Frame->Image) : QImage();
    FCenter = Frame ? QPoint(Frame->CenterX, Frame->CenterY) : QPoint();
    FUnder = Frame && Under ? FrameImage(Under->Image) : QImage();
    FUnderPlace = Frame && Under ? FCenter - QPoint(Under->CenterX, Under->CenterY) : QPoint();
    Fit();
}

void TBuilderCanvas::SetZoom(int Zoom) {
    FZoom = std::max(1, Zoom);
    Fit();
}

void TBuilderCanvas::Fit() {
    QRect held(QPoint(0, 0), FPicture.size());
    held |= QRect(FCenter, QSize(1, 1));
    if (!FUnder.isNull()) held |= QRect(FUnderPlace, FUnder.size());
    FShown = FHasFrame ? held.adjusted(-Margin, -Margin, Margin, Margin) : QRect();
    setFixedSize(FShown.size() * FZoom);
    update();
}

void TBuilderCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A checkerboard of frame pixels, so that see-through pixels show as such
    painter.fillRect(rect(), QBrush(Checkers(FZoom)));
    if (!FHasFrame) return;
    painter.scale(FZoom, FZoom);
    painter.translate(-FShown.topLeft());
    if (!FUnder.isNull()) {
        painter.setOpacity(SkinOpacity);
        painter.drawImage(FUnderPlace, FUnder);
        painter.setOpacity(1);
    }
    painter.drawImage(QPoint(0, 0), FPicture);
    // The cross through the middle of the hot spot's pixel
    painter.setPen(QPen(CrossColour, 1.0 / FZoom));
    const QPointF middle = QPointF(FCenter) + QPointF(0.5, 0.5);
    painter.drawLine(middle - QPointF(CrossArm, 0), middle + QPointF(CrossArm, 0));
    painter.drawLine(middle - QPointF(0, CrossArm), middle + QPointF(0, CrossArm));
}

void TBuilderCanvas::mousePressEvent(QMouseEvent* Event) {
    if (!FHasFrame || Event->button() != Qt::LeftButton) return QWidget::mousePressEvent(Event);
    const QPoint at = Event->position().toPoint();
    emit PixelClicked(FShown.x() + at.x() / FZoom, FShown.y() + at.y() / FZoom);
}

void TBuilderCanvas::keyPressEvent(QKeyEvent* Event) {
    switch (Event->key()) {
        case Qt::Key_Left: emit StepPressed(-1, 0); break;
        case Qt::Key_Right: emit StepPressed(1, 0); break;
        case Qt::Key_Up: emit StepPressed(0, -1); break;
        case Qt::Key_Down: emit StepPressed(0, 1); break;
        default: QWidget::keyPressEvent(Event);
    }
}

}  // namespace kadrograf
