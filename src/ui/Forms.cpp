#include "ui/Forms.h"

#include <QMessageBox>
#include <QTranslator>

#include "platform/Exceptions.h"
#include "ui/Translation.h"

namespace kadrograf {

TApplication* Application = nullptr;

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
    Application = this;
    SetErrorBox(nullptr);
}

TApplication::~TApplication() {
    DestroyForms();
    Application = nullptr;
}

void TApplication::Adopt(std::unique_ptr<QWidget> Form, std::function<void()> ClearReference) {
    // Only the main form keeps the message loop alive: closing it ends the program
    // whatever other windows are still around.
    Form->setAttribute(Qt::WA_QuitOnClose, FForms.empty());
    FForms.push_back({std::move(Form), std::move(ClearReference)});
}

void TApplication::DestroyForms() {
    while (!FForms.empty()) {
        TOwnedForm last = std::move(FForms.back());
        FForms.pop_back();
        last.Form.reset();
        last.ClearReference();
    }
}

int TApplication::Run() {
    if (QWidget* form = MainForm()) form->show();
    return exec();
}

QString TApplication::Language() const { return FEnglish ? QStringLiteral("en") : QStringLiteral("ru"); }

void TApplication::SetLanguage(const QString& Language) {
    const bool english = Language == QLatin1String("en");
    if (english == bool(FEnglish)) return;
    if (english) {
        auto translator = std::make_unique<QTranslator>();
        // Embedded at build time (translations/), so the program needs no files beside it.
        if (!translator->load(QStringLiteral(":/i18n/kadrograf_en.qm")))
            throw Exception("The English translation is missing from the program");
        installTranslator(translator.get());
        FEnglish = std::move(translator);
    } else {
        removeTranslator(FEnglish.get());
        FEnglish.reset();
    }
    for (const TOwnedForm& owned : FForms) RetranslateCaptions(owned.Form.get());
    // Qt posts LanguageChange to the windows, for what they show beyond their captions;
    // delivered now, so that the switch is complete (and testable) when this returns.
    sendPostedEvents(nullptr, QEvent::LanguageChange);
}

void TApplication::SetErrorBox(TErrorBox Box) {
    if (Box) {
        FErrorBox = std::move(Box);
        return;
    }
    FErrorBox = [this](const QString& Message) {
        QMessageBox box(QMessageBox::Critical, FTitle, Message, QMessageBox::Ok, activeWindow());
        box.exec();
    };
}

void TApplication::HandleException(std::exception_ptr Error) noexcept {
    QString message;
    try {
        std::rethrow_exception(Error);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromStdString(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    FErrorBox(message);
}

// Handlers connected through Handler() never get here; this catches what other event
// code lets out (a widget's own event overrides, slots connected directly).
bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

QFont FormFont() {
    // Linux has no MS Sans Serif; its stand-ins are wider, so a narrower face of them
    // keeps the designed captions within their controls.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

void RunHandler(const std::function<void()>& Handler) noexcept {
    try {
        Handler();
    } catch (...) {
        if (Application) Application->HandleException(std::current_exception());
    }
}

}  // namespace kadrograf
