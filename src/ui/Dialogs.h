// The file dialogs of the forms, and the message box without a type of its own.
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QString>

namespace kadrograf {

// An open or save dialog taking its file types as a filter "Description|mask|...". The
// object keeps the settings; each Execute runs a new dialog, which opens on the current
// directory.
class TFileDialog : public QObject {
    Q_OBJECT

public:
    TFileDialog(QFileDialog::AcceptMode Mode, QWidget* Parent);

    void SetFilter(const QString& Filter) { FFilter = Filter; }
    const QString& Filter() const { return FFilter; }
    // Completes a name typed without an extension.
    void SetDefaultExt(const QString& Extension) { FDefaultExt = Extension; }
    // Runs the dialog modally; true when the user chose a file, whose full path FileName
    // then gives.
    bool Execute();
    const QString& FileName() const { return FFileName; }

private:
    QFileDialog::AcceptMode FMode;
    QWidget* FParent;
    QString FFilter;
    QString FDefaultExt;
    QString FFileName;
};

// A modal message box with no icon, one OK button and the application title as its
// caption, centred on the screen.
void ShowMessage(const QString& Text);

}  // namespace kadrograf
