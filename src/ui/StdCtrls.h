// Standard controls the forms rely on: the sunken static text, a label that can be
// clicked, a list box whose click event follows the user's choice of a line, and a
// scroll bar whose change event follows every change of its position.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <functional>

namespace kadrograf {

// A read-only text field with a sunken border.
class TStaticText : public QLabel {
    Q_OBJECT

public:
    explicit TStaticText(QWidget* Parent = nullptr);
};

// A label that raises Click when the mouse is pressed and released over it.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(const QString& Caption, QWidget* Parent = nullptr);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

// A single-choice list box. Click comes whenever the user selects a line, with the mouse
// (also the line already selected) or with the keyboard; never for changes made by code.
class TListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TListBox(QWidget* Parent = nullptr);

    // The selected line, -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int Index);

signals:
    void Click();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

// A scroll bar that runs OnChange exactly when its position changes: when the user
// scrolls, and when code sets the position or lowers the maximum below it. For changes
// made by code the handler runs directly, so an exception it raises reaches the code
// that made the change; for the user's changes it runs as an event handler.
class TScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TScrollBar(Qt::Orientation Orientation, QWidget* Parent = nullptr);

    // Sets the position, kept within the range.
    void SetPosition(int Value);
    // Sets the maximum; a position above it moves down to it.
    void SetMax(int Value);

    std::function<void()> OnChange;

private:
    // Runs Change with the value-changed signal held back, then OnChange if the
    // position moved.
    void ChangeByCode(const std::function<void()>& Change);
};

}  // namespace kadrograf
