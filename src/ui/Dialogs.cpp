#include "ui/Dialogs.h"

#include <QDir>
#include <QMessageBox>

#include "ui/FileCtrl.h"
#include "ui/Forms.h"

namespace kadrograf {

TFileDialog::TFileDialog(QFileDialog::AcceptMode Mode, QWidget* Parent)
    : QObject(Parent), FMode(Mode), FParent(Parent) {}

namespace {

// "Архивы BIF (*.bif)|*.bif" becomes Qt's "Архивы BIF (*.bif)": the description, then
// the patterns in brackets unless the description already ends with them.
QStringList NameFilters(const QString& Filter) {
    QStringList filters;
    for (const TFilterItem& item : ParseFilter(Filter)) {
        const QString patterns = QLatin1Char('(') + QString(item.Mask).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        filters << (item.Description.endsWith(patterns) ? item.Description : item.Description + QLatin1Char(' ') + patterns);
    }
    return filters;
}

}  // namespace

bool TFileDialog::Execute() {
    QFileDialog dialog(FParent, QString(), QDir::currentPath());
    dialog.setAcceptMode(FMode);
    dialog.setFileMode(FMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(FFilter));
    dialog.setDefaultSuffix(FDefaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FFileName = dialog.selectedFiles().front();
    return true;
}

void ShowMessage(const QString& Text) {
    QMessageBox box(QMessageBox::NoIcon, Application ? Application->Title() : QString(), Text, QMessageBox::Ok);
    box.exec();
}

}  // namespace kadrograf
