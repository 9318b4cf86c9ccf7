// TForm2, the playback preview: a modal window whose picture the frame viewer draws into
// while Playing, closed with its own button. It fits itself to the cycle's canvas at the
// zoom in force, within the screen, and scrolls what is larger.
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

    // Sizes the window to show a canvas of Canvas bitmap pixels whole at the picture's
    // zoom: never smaller than designed, never larger than the screen's free area (its
    // place moved to keep it there), the rest scrolled.
    void FitCanvas(QSize Canvas);

    // Stops playback and closes the preview.
    void Button1Click();

    // Every way of closing the preview stops playback, as its button does.
    void reject() override;

private:
    // The picture area's size that shows Picture whole within Room, with the scroll
    // bars what does not fit needs.
    QSize ViewFor(QSize Picture, QSize Room) const;
};

extern TForm2* Form2;

// Playback into the preview is running.
extern bool Playing;

}  // namespace kadrograf
