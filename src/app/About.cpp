#include "app/About.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ui/Forms.h"
#include "ui/StdCtrls.h"
#include "ui/Translation.h"

namespace kadrograf {

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* Parent) : QDialog(Parent) {
    // The window: a fixed dialog, centred on the screen when shown
    setObjectName(QStringLiteral("AboutForm"));
    SetCaption<TAboutForm>(this, QT_TR_NOOP("О Программе"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(FormFont());
    setFixedSize(285, 189);

    // The rows: a label and a sunken, navy value field; the labels start 2 pixels left of
    // the design, for the wider stand-in font
    Panel1 = Place<QFrame>(this, "Panel1", 0, 0, 285, 153);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The last two read the same in every language.
    const char* const captions[] = {QT_TR_NOOP("Наименование:"), QT_TR_NOOP("Версия:"), QT_TR_NOOP("Дата:"),
                                    QT_TR_NOOP("Автор:"), "E-Mail:", "http:"};
    TStaticText** fields[] = {&StaticText1, &StaticText2, &StaticText3, &StaticText4, &StaticText5, &StaticText6};
    for (int row = 0; row < 6; ++row) {
        const int y = 10 + row * 23;
        const QByteArray label = "Label" + QByteArray::number(row + 1);
        const QByteArray field = "StaticText" + QByteArray::number(row + 1);
        SetCaption<TAboutForm>(Place<QLabel>(Panel1, label.constData(), 6, y + 2, 82, 13), captions[row]);
        TStaticText* text = Place<TStaticText>(Panel1, field.constData(), 88, y, 190, 17);
        QPalette navy = text->palette();
        navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
        text->setPalette(navy);
        *fields[row] = text;
    }

    Button1 = Place<QPushButton>(this, "Button1", (285 - 75) / 2, 159, 75, 25);
    SetCaption<TAboutForm>(Button1, QT_TR_NOOP("Ok"));
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TAboutForm::Button1Click));
}

void TAboutForm::Button1Click() { accept(); }

void ShowAbout(const QString& Name, const QString& Version, const QString& Date, const QString& Author,
               const QString& EMail, const QString& Web) {
    const QString values[] = {Name, Version, Date, Author, EMail, Web};
    TStaticText* fields[] = {AboutForm->StaticText1, AboutForm->StaticText2, AboutForm->StaticText3,
                             AboutForm->StaticText4, AboutForm->StaticText5, AboutForm->StaticText6};
    for (int i = 0; i < 6; ++i) fields[i]->setText(values[i]);
    AboutForm->exec();
}

}  // namespace kadrograf
