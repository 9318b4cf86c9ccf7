#include "app/Animation.h"

#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "app/MainUnit.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Translation.h"

namespace kadrograf {

TForm2* Form2 = nullptr;
bool Playing = false;

namespace {

// The window's designed client size and place, and the height of its button strip.
constexpr QSize DesignedSize(246, 235);
constexpr QPoint DesignedPlace(155, 129);
constexpr int StripHeight = 33;

}  // namespace

TForm2::TForm2(QWidget* Parent) : QDialog(Parent) {
    // The window: a title and no title-bar buttons; its size follows the canvas played
    setObjectName(QStringLiteral("Form2"));
    SetCaption<TForm2>(this, QT_TR_NOOP("Проигрывание"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(FormFont());
    setFixedSize(DesignedSize);
    move(DesignedPlace);

    // The picture: scrolled where larger than the window, on the button-face colour
    ScrollBox1 = Place<QScrollArea>(this, "ScrollBox1", 0, 0, DesignedSize.width(),
                                    DesignedSize.height() - StripHeight);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Button);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    Image1 = new TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetAutoSize(true);
    ScrollBox1->setWidget(Image1);

    // The strip at the bottom with "Закрыть"
    Panel1 = Place<QFrame>(this, "Panel1", 0, ScrollBox1->height(), DesignedSize.width(), StripHeight);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Button1 = Place<QPushButton>(Panel1, "Button1", 4, 4, 75, 25);
    SetCaption<TForm2>(Button1, QT_TR_NOOP("Закрыть"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm2::Button1Click));
}

void TForm2::FitCanvas(QSize Canvas) {
    const QScreen* shownOn = screen();
    const QRect area = shownOn ? shownOn->availableGeometry() : QRect(QPoint(), DesignedSize);
    // The title bar and borders, once the window system has told them
    const QSize frame = frameGeometry().size() - size();
    const QSize room = area.size() - frame - QSize(0, StripHeight);
    const QSize view = ViewFor(Image1->ShownSize(Canvas), room);
    const QSize client = QSize(view.width(), view.height() + StripHeight).expandedTo(DesignedSize);
    setFixedSize(client);
    ScrollBox1->resize(client.width(), client.height() - StripHeight);
    Panel1->setGeometry(0, ScrollBox1->height(), client.width(), StripHeight);
    const QSize outside = client + frame;
    move(std::clamp(x(), area.left(), std::max(area.left(), area.left() + area.width() - outside.width())),
         std::clamp(y(), area.top(), std::max(area.top(), area.top() + area.height() - outside.height())));
}

QSize TForm2::ViewFor(QSize Picture, QSize Room) const {
    const int bar = ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
    // Each scroll bar narrows the room of the other way: two rounds settle both.
    bool across = false, down = false;
    for (int round = 0; round < 2; ++round) {
        across = Picture.width() + (down ? bar : 0) > Room.width();
        down = Picture.height() + (across ? bar : 0) > Room.height();
    }
    return QSize(Picture.width() + (down ? bar : 0), Picture.height() + (across ? bar : 0)).boundedTo(Room);
}

void TForm2::Button1Click() {
    Playing = false;
    if (Form1) Form1->Timer1->stop();
    QDialog::reject();
}

void TForm2::reject() { Button1Click(); }

}  // namespace kadrograf
