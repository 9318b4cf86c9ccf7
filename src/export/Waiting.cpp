#include "export/Waiting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QShowEvent>
#include <QWindow>

#include "ui/Forms.h"
#include "ui/Translation.h"

namespace kadrograf {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* Parent) : QWidget(Parent) {
    // The window: borderless, above the others, no title-bar buttons; its caption is
    // never seen
    setObjectName(QStringLiteral("Form3"));
    SetCaption<TForm3>(this, QT_TR_NOOP("Сохранение"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFont(FormFont());
    setFixedSize(180, 25);

    // The panel with the text, in bold
    Panel1 = Place<QLabel>(this, "Panel1", 0, 0, 180, 25);
    SetCaption<TForm3>(Panel1, QT_TR_NOOP("Сохранение..."));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAlignment(Qt::AlignCenter);
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
}

// A window just shown is drawn only once the window system has exposed it; until then
// the events that expose it are let in, user input excepted.
void TForm3::Repaint() {
    if (const QWindow* window = windowHandle(); window && !window->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void TForm3::showEvent(QShowEvent* Event) {
    if (const QWidget* main = Application ? Application->MainForm() : nullptr; main && main != this)
        move(main->frameGeometry().center() - rect().center());
    QWidget::showEvent(Event);
}

TSavingNotice::TSavingNotice(TForm3& Notice) : FNotice(Notice) { FNotice.show(); }

TSavingNotice::~TSavingNotice() { FNotice.hide(); }

}  // namespace kadrograf
