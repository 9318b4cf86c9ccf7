// TForm3, the saving notice: a small borderless window saying "Сохранение..." while the
// GIF export runs. The export handles no events, so the notice is repainted by hand.
#pragma once

#include <QWidget>

class QLabel;

namespace kadrograf {

class TForm3 : public QWidget {
    Q_OBJECT

public:
    explicit TForm3(QWidget* Parent = nullptr);

    QLabel* Panel1 = nullptr;  // "Сохранение...", filling the window

    // Draws the notice at once, from inside work that runs no event loop.
    void Repaint();

protected:
    // Centres the notice on the main window each time it is shown.
    void showEvent(QShowEvent* Event) override;
};

// Created hidden at start-up by the program block; lives until the program ends.
extern TForm3* Form3;

// Shows the notice for the life of the guard and hides it again however the work ends,
// an exception included.
class TSavingNotice {
public:
    explicit TSavingNotice(TForm3& Notice);
    ~TSavingNotice();
    TSavingNotice(const TSavingNotice&) = delete;
    TSavingNotice& operator=(const TSavingNotice&) = delete;

private:
    TForm3& FNotice;
};

}  // namespace kadrograf
