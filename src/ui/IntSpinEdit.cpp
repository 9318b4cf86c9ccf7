#include "ui/IntSpinEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kadrograf {

namespace {

// At most nine digits, so every accepted text fits an int.
const QRegularExpression NumberPattern(QStringLiteral("-?\\d{0,9}"));
constexpr int ButtonWidth = 15;

QToolButton* MakeArrowButton(Qt::ArrowType Arrow, QWidget* Parent) {
    auto* button = new QToolButton(Parent);
    button->setArrowType(Arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedWidth(ButtonWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    return button;
}

}  // namespace

TIntSpinEdit::TIntSpinEdit(QWidget* Parent) : QWidget(Parent) {
    // The number, then the two arrow buttons stacked at the right.
    FEditor = new QLineEdit(this);
    FEditor->setValidator(new QRegularExpressionValidator(NumberPattern, FEditor));
    FUpButton = MakeArrowButton(Qt::UpArrow, this);
    FDownButton = MakeArrowButton(Qt::DownArrow, this);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(FUpButton);
    buttons->addWidget(FDownButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEditor);
    layout->addLayout(buttons);
    setFocusProxy(FEditor);
    FEditor->setText(QString::number(FMinValue));

    // Signals
    connect(FEditor, &QLineEdit::textChanged, this, &TIntSpinEdit::Change);
    connect(FEditor, &QLineEdit::editingFinished, this, &TIntSpinEdit::ClampText);
    connect(FUpButton, &QToolButton::clicked, this, [this] { Step(1); });
    connect(FDownButton, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TIntSpinEdit::SetRange(int Min, int Max) {
    FMinValue = Min;
    FMaxValue = std::max(Min, Max);
    ClampText();
}

int TIntSpinEdit::Value() const {
    bool isNumber = false;
    const int typed = FEditor->text().toInt(&isNumber);
    return isNumber ? std::clamp(typed, FMinValue, FMaxValue) : FMinValue;
}

void TIntSpinEdit::SetValue(int NewValue) {
    FEditor->setText(QString::number(std::clamp(NewValue, FMinValue, FMaxValue)));
}

void TIntSpinEdit::Step(int Delta) {
    // Stepping only from inside the range keeps current + Delta from overflowing.
    const int current = Value();
    if (Delta > 0 ? current < FMaxValue : current > FMinValue) SetValue(current + Delta);
}

void TIntSpinEdit::ClampText() {
    const QString shown = QString::number(Value());
    if (FEditor->text() != shown) FEditor->setText(shown);
}

}  // namespace kadrograf
