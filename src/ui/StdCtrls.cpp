#include "ui/StdCtrls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "ui/Forms.h"

namespace kadrograf {

TStaticText::TStaticText(QWidget* Parent) : QLabel(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

TLabel::TLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {}

void TLabel::mouseReleaseEvent(QMouseEvent* Event) {
    QLabel::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) emit Click();
}

TListBox::TListBox(QWidget* Parent) : QListWidget(Parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, &TListBox::Click);
}

int TListBox::ItemIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void TListBox::SetItemIndex(int Index) {
    if (Index < 0 || Index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
}

void TListBox::keyPressEvent(QKeyEvent* Event) {
    const int before = ItemIndex();
    QListWidget::keyPressEvent(Event);
    if (ItemIndex() != before) emit Click();
}

TScrollBar::TScrollBar(Qt::Orientation Orientation, QWidget* Parent) : QScrollBar(Orientation, Parent) {
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (OnChange) RunHandler(OnChange);
    });
}

void TScrollBar::SetPosition(int Value) {
    ChangeByCode([&] { setValue(Value); });
}

void TScrollBar::SetMax(int Value) {
    ChangeByCode([&] { setMaximum(Value); });
}

void TScrollBar::ChangeByCode(const std::function<void()>& Change) {
    const int before = value();
    {
        const QSignalBlocker quiet(this);
        Change();
    }
    if (value() != before && OnChange) OnChange();
}

}  // namespace kadrograf
