// TAboutForm, the About box: six rows of a label and its value, and "Ok".
#pragma once

#include <QDialog>

class QFrame;
class QPushButton;

namespace kadrograf {

class TStaticText;

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* Parent = nullptr);

    QFrame* Panel1 = nullptr;
    // Name, version, date, author, e-mail, web address, top to bottom.
    TStaticText* StaticText1 = nullptr;
    TStaticText* StaticText2 = nullptr;
    TStaticText* StaticText3 = nullptr;
    TStaticText* StaticText4 = nullptr;
    TStaticText* StaticText5 = nullptr;
    TStaticText* StaticText6 = nullptr;
    QPushButton* Button1 = nullptr;  // "Ok"

    void Button1Click();
};

extern TAboutForm* AboutForm;

// Fills the About box with the program's data, in its rows' order, and shows it modally.
void ShowAbout(const QString& Name, const QString& Version, const QString& Date, const QString& Author,
               const QString& EMail, const QString& Web);

}  // namespace kadrograf
