// TForm2, the playback preview: a small modal window whose picture the frame viewer
// draws into while Playing, closed with its own button.
#pragma once

#include <QDialog>

class QFrame;
class QPushButton;
class QScrollArea;

namespace kadrograf {

class TImage;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* Parent = nullptr);

    QScrollArea* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Закрыть"

    // Stops playback and closes the preview.
    void Button1Click();

    // Every way of closing the preview stops playback, as its button does.
    void reject() override;
};

extern TForm2* Form2;

// Playback into the preview is running.
extern bool Playing;

}  // namespace kadrograf
