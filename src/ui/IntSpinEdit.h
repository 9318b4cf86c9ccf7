// TIntSpinEdit: an integer edit with up and down buttons, kept within a range.
// Unlike QSpinBox it lets the user type any number and brings it into range when
// editing ends (focus lost or Enter), and its value is always within range, so a
// number still being typed never leaks out of it.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace kadrograf {

class TIntSpinEdit : public QWidget {
    Q_OBJECT

public:
    explicit TIntSpinEdit(QWidget* Parent = nullptr);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    // Sets the range (Max below Min counts as Min) and clamps the shown value into it.
    void SetRange(int Min, int Max);

    // The shown number clamped into the range; text that is no number gives MinValue.
    int Value() const;
    // Shows NewValue clamped into the range.
    void SetValue(int NewValue);

    QLineEdit* Editor() const { return FEditor; }

signals:
    // Raised whenever the shown text changes, by typing or from code.
    void Change();

private:
    void Step(int Delta);
    // Rewrites the text with the value when they differ (typed out of range, not a number).
    void ClampText();

    QLineEdit* FEditor = nullptr;
    QToolButton* FUpButton = nullptr;
    QToolButton* FDownButton = nullptr;
    int FMinValue = 0;
    int FMaxValue = 100;
};

}  // namespace kadrograf
