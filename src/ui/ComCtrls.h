// TUpDown: the up-down control, two arrow buttons that step a position within a range
// and show it in a buddy text.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace kadrograf {

class TUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TUpDown(QWidget* Parent = nullptr);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    // The position is kept within Min..Max; a range with Max below Min holds only Min.
    void SetMin(int Value);
    void SetMax(int Value);
    void SetPosition(int Value);
    // The text that shows the position; kept up to date by the control itself.
    void SetAssociate(QLabel* Buddy);

    QToolButton* UpButton() const { return FUpButton; }
    QToolButton* DownButton() const { return FDownButton; }

signals:
    // After a click on an arrow has changed the position; never at either end of the
    // range, where the click changes nothing.
    void Click();

private:
    QToolButton* AddArrow(Qt::ArrowType Arrow, int Delta);
    void Step(int Delta);
    void SetClamped(int Value);

    QToolButton* FUpButton = nullptr;
    QToolButton* FDownButton = nullptr;
    QLabel* FAssociate = nullptr;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
};

}  // namespace kadrograf
