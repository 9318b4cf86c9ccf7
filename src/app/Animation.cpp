#include "app/Animation.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include "app/MainUnit.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Translation.h"

namespace kadrograf {

TForm2* Form2 = nullptr;
bool Playing = false;

TForm2::TForm2(QWidget* Parent) : QDialog(Parent) {
    // The window: fixed size and place, a title and no title-bar buttons
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(FormFont());
    setFixedSize(246, 235);
    move(155, 129);

    // The picture: scrolled, never resized to, on the button-face colour
    ScrollBox1 = Place<QScrollArea>(this, "ScrollBox1", 0, 0, 246, 202);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Button);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    Image1 = new TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetAutoSize(true);
    ScrollBox1->setWidget(Image1);

    // The strip at the bottom with "Закрыть"
    Panel1 = Place<QFrame>(this, "Panel1", 0, 202, 246, 33);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Button1 = Place<QPushButton>(Panel1, "Button1", 4, 4, 75, 25);
    SetCaption<TForm2>(Button1, QT_TR_NOOP("Закрыть"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm2::Button1Click));
}

void TForm2::Button1Click() {
    Playing = false;
    if (Form1) Form1->Timer1->stop();
    QDialog::reject();
}

void TForm2::reject() { Button1Click(); }

}  // namespace kadrograf
