#include "ui/ComCtrls.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kadrograf {

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent) {
    auto* arrows = new QVBoxLayout(this);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    FUpButton = AddArrow(Qt::UpArrow, 1);
    FDownButton = AddArrow(Qt::DownArrow, -1);
    arrows->addWidget(FUpButton);
    arrows->addWidget(FDownButton);
}

QToolButton* TUpDown::AddArrow(Qt::ArrowType Arrow, int Delta) {
    auto* button = new QToolButton(this);
    button->setArrowType(Arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(button, &QToolButton::clicked, this, [this, Delta] { Step(Delta); });
    return button;
}

void TUpDown::SetMin(int Value) {
    FMin = Value;
    SetClamped(FPosition);
}

void TUpDown::SetMax(int Value) {
    FMax = Value;
    SetClamped(FPosition);
}

void TUpDown::SetPosition(int Value) { SetClamped(Value); }

void TUpDown::SetAssociate(QLabel* Buddy) {
    FAssociate = Buddy;
    SetClamped(FPosition);
}

void TUpDown::SetClamped(int Value) {
    FPosition = std::clamp(Value, FMin, std::max(FMin, FMax));
    if (FAssociate) FAssociate->setText(QString::number(FPosition));
}

void TUpDown::Step(int Delta) {
    const int next = FPosition + Delta;
    if (next < FMin || next > FMax) return;
    SetClamped(next);
    emit Click();
}

}  // namespace kadrograf
