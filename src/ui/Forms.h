// TApplication: the application object. It owns the windows created at start-up, keeps
// the application title and the language of the windows, and reports every exception
// that leaves an event handler in the standard error box, after which the program goes on.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTranslator;

namespace kadrograf {

class TApplication : public QApplication {
public:
    TApplication(int& Argc, char** Argv);
    ~TApplication() override;

    // What the task bar shows and the caption of message boxes without a type of their
    // own. Kept apart from Qt's display name, which Qt would append to every window title.
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Title) { FTitle = Title; }

    // Creates a window owned by the application and points Reference at it; the first
    // window created becomes the main form, whose closing ends the message loop.
    template <typename T>
    void CreateForm(T*& Reference) {
        auto form = std::make_unique<T>();
        Reference = form.get();
        Adopt(std::move(form), [&Reference] { Reference = nullptr; });
    }
    QWidget* MainForm() const { return FForms.empty() ? nullptr : FForms.front().Form.get(); }
    // Destroys the windows, the last created first, and clears their references.
    void DestroyForms();

    // Shows the main form and runs the message loop until it closes.
    int Run();

    // The language of the windows: "ru", their own texts, or "en", the English
    // translation built into the program. Anything else counts as "ru". SetLanguage shows
    // the captions of every window the application owns in the new language
    // (RetranslateCaptions), and every window has had its LanguageChange event by the
    // time it returns.
    QString Language() const;
    void SetLanguage(const QString& Language);

    // The standard error box: a message box with an error icon and the title as caption.
    // Tests replace it with one that records the message.
    using TErrorBox = std::function<void(const QString& Message)>;
    void SetErrorBox(TErrorBox Box);
    // Reports the exception in the error box: its message for ours and the standard
    // library's, nothing for EAbort.
    void HandleException(std::exception_ptr Error) noexcept;

    // Event delivery; an exception a handler lets out is reported here and goes no further.
    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    struct TOwnedForm {
        std::unique_ptr<QWidget> Form;
        std::function<void()> ClearReference;
    };
    void Adopt(std::unique_ptr<QWidget> Form, std::function<void()> ClearReference);

    QString FTitle;
    std::vector<TOwnedForm> FForms;
    std::unique_ptr<QTranslator> FEnglish;  // installed while the language is English
    TErrorBox FErrorBox;
};

// The one application object, set while it exists.
extern TApplication* Application;

// Runs one event handler so that no exception unwinds through Qt's own code: one that
// leaves the handler ends it and is reported by the application object.
void RunHandler(const std::function<void()>& Handler) noexcept;

// A slot for connect() that runs Object->Method() through RunHandler; the signal's
// arguments are dropped, as the handlers take none.
template <typename T>
auto Handler(T* Object, void (T::*Method)()) {
    return [Object, Method] { RunHandler([Object, Method] { (Object->*Method)(); }); };
}

// The forms' font: "MS Sans Serif", 8 point, or the system's stand-in for it.
QFont FormFont();

// Widget (or another object), named Name: the objectName every control of a form has,
// its member's name.
template <typename T>
T* Named(T* Widget, const char* Name) {
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// Creates a child widget of type T, named Name, at (X, Y) with size W x H; further
// arguments go to T's constructor before the parent.
template <typename T, typename... Args>
T* Place(QWidget* Parent, const char* Name, int X, int Y, int W, int H, Args&&... ConstructorArgs) {
    auto* widget = Named(new T(std::forward<Args>(ConstructorArgs)..., Parent), Name);
    widget->setGeometry(X, Y, W, H);
    return widget;
}

}  // namespace kadrograf
