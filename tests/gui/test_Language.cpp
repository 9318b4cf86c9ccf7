// The language of the windows, switched at run time from the main window's language
// menu: every text of every window in English, the Russian back exactly as designed,
// the choice remembered in the viewer's own settings.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "app/About.h"
#include "app/Animation.h"
#include "app/MainUnit.h"
#include "app/Program.h"
#include "app/ViewerSettings.h"
#include "export/GifSaving.h"
#include "export/Waiting.h"
#include "ui/Dialogs.h"
#include "ui/FileCtrl.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

using namespace kadrograf;

// Failures name the texts as they read.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace {

using Language = MainWindowTest;

// One text on show: which control (class and object name, then the text's place in
// it) and the text.
using Shown = std::pair<QString, QString>;

// Every text a window shows or hands to a dialog, in a fixed order: its title, and of
// each control below it the captions, titles, tab titles, lines, items and filters.
std::vector<Shown> Texts(QWidget* Window) {
    std::vector<Shown> texts{{QStringLiteral("title"), Window->windowTitle()}};
    const auto add = [&](QObject* Control, const QString& Text, int Index = 0) {
        if (Text.isEmpty()) return;
        texts.emplace_back(QStringLiteral("%1 %2 %3").arg(QLatin1String(Control->metaObject()->className()),
                                                          Control->objectName()).arg(Index), Text);
    };
    for (QObject* control : Window->findChildren<QObject*>()) {
        if (auto* action = qobject_cast<QAction*>(control)) add(action, action->text());
        if (auto* menu = qobject_cast<QMenu*>(control)) add(menu, menu->title());
        if (auto* group = qobject_cast<QGroupBox*>(control)) add(group, group->title());
        if (auto* button = qobject_cast<QAbstractButton*>(control)) add(button, button->text());
        if (auto* label = qobject_cast<QLabel*>(control)) add(label, label->text());
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            add(edit, edit->text());
            add(edit, edit->placeholderText(), 1);
        }
        if (auto* dialog = qobject_cast<TFileDialog*>(control)) add(dialog, dialog->Filter());
        if (auto* tabs = qobject_cast<QTabWidget*>(control))
            for (int i = 0; i < tabs->count(); ++i) add(tabs, tabs->tabText(i), i);
        if (auto* box = qobject_cast<QComboBox*>(control))
            for (int i = 0; i < box->count(); ++i) add(box, box->itemText(i), i);
        if (auto* list = qobject_cast<QListWidget*>(control))
            for (int i = 0; i < list->count(); ++i) add(list, list->item(i)->text(), i);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<QWidget*> Windows() { return {Form1, Form2, Form3, Form4, AboutForm}; }

bool HasCyrillic(const QString& Text) { return Text.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))); }

// What may stay Russian in English: the language menu, whose title is both and whose
// Russian item names itself.
bool MayStayRussian(const QString& Text) {
    return Text == QStringLiteral("Язык / Language") || Text == QStringLiteral("Русский");
}

void Choose(QAction* Item) {
    Item->trigger();
    QTest::qWait(0);  // whatever the switch leaves to the event loop
}

QString SettingsDat(const std::filesystem::path& Dir) {
    QFile file(QString::fromStdString((Dir / "settings.dat").string()));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString();
}

}  // namespace

// Every window: each Russian text becomes English, no Cyrillic left but the language
// menu's; back to Russian, every text is again exactly what it was.
TEST_F(Language, EnglishTranslatesEveryTextOfEveryWindowAndRussianRestoresThemExactly) {
    // Texts made at run time too: an archive's lines, the detail page of a frame
    const std::string bif = Save("a.bif", rw::WriteBif({{rw::ResTypeBam, rw::WriteBam(SampleBam())},
                                                      {rw::ResTypeMos, rw::WriteMos(SampleMos())},
                                                      {rw::ResTypeText, {'t', 'x', 't'}}}));
    OpenArchive(bif);
    ClickLine(Form1->ListBox1, 0);
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();

    std::vector<std::vector<Shown>> russian;
    for (QWidget* window : Windows()) russian.push_back(Texts(window));
    EXPECT_EQ(Form1->LanguageMenu->title(), "Язык / Language");
    EXPECT_EQ(Form1->RussianAction->text(), "Русский");
    EXPECT_EQ(Form1->EnglishAction->text(), "English");
    EXPECT_TRUE(Form1->RussianAction->isChecked());

    Choose(Form1->EnglishAction);
    EXPECT_TRUE(Form1->EnglishAction->isChecked());
    EXPECT_FALSE(Form1->RussianAction->isChecked());
    for (size_t w = 0; w < Windows().size(); ++w) {
        const std::vector<Shown> english = Texts(Windows()[w]);
        ASSERT_EQ(english.size(), russian[w].size()) << Windows()[w]->objectName().toStdString();
        int translated = 0;
        for (size_t i = 0; i < english.size(); ++i) {
            EXPECT_EQ(english[i].first, russian[w][i].first);
            if (MayStayRussian(english[i].second)) continue;
            EXPECT_FALSE(HasCyrillic(english[i].second))
                << english[i].first.toStdString() << ": " << english[i].second.toStdString();
            translated += HasCyrillic(russian[w][i].second);
        }
        EXPECT_GT(translated, 0) << Windows()[w]->objectName().toStdString();
    }
    EXPECT_EQ(Form1->GroupBox1->title(), " BAM image ");
    EXPECT_EQ(Form1->StaticText1->text(), "Yes");
    EXPECT_EQ(Form1->ListBox1->item(2)->text(), "Unknown");
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);

    Choose(Form1->RussianAction);
    for (size_t w = 0; w < Windows().size(); ++w)
        EXPECT_EQ(Texts(Windows()[w]), russian[w]) << Windows()[w]->objectName().toStdString();
}

// Texts put together at run time follow the switch with their values; one that code
// has since replaced with a text of its own is left alone.
TEST_F(Language, TextsMadeAtRunTimeFollowTheSwitchWithTheirValues) {
    Save("packed.mos", rw::WriteMosc(rw::WriteMos(SampleMos())));
    Save("a.bam", rw::WriteBam(SampleBam()));
    SaveSecondGeneration();
    Form1->FilterComboBox1->setCurrentIndex(1);
    ClickFile(QStringLiteral("packed.mos"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    Choose(Form1->EnglishAction);
    EXPECT_EQ(Form1->GroupBox4->title(), " MOS image (compressed, MOSC V1) ");

    Form1->FilterComboBox1->setCurrentIndex(0);
    ClickFile(QStringLiteral("sky.bam"));  // a second-generation MOS
    EXPECT_EQ(Form1->StaticText6->text(), "1 blocks");
    Choose(Form1->RussianAction);
    EXPECT_EQ(Form1->StaticText6->text(), "1 блоков");
    EXPECT_EQ(Form1->GroupBox4->title(), " Изображение MOS ");

    // "Есть" on a first-generation frame, then "PVRZ" for a second-generation one
    ClickFile(QStringLiteral("a.bam"));
    EXPECT_EQ(Form1->StaticText1->text(), "Есть");
    ClickFile(QStringLiteral("glow.bam"));
    EXPECT_EQ(Form1->StaticText1->text(), "PVRZ");
    Choose(Form1->EnglishAction);
    EXPECT_EQ(Form1->StaticText1->text(), "PVRZ");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

TEST_F(Language, MessagesAndDialogFiltersAreInTheLanguageInForce) {
    rw::Bam still = SampleBam();
    still.Cycles = {{.Frames = {0}}};
    Save("still.bam", rw::WriteBam(still));
    ClickFile(QStringLiteral("still.bam"));
    Choose(Form1->EnglishAction);
    QString message;
    WithModal([] { Form1->Button1->click(); },
              [&] {
                  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  ASSERT_NE(box, nullptr);
                  message = box->text();
                  box->accept();
              });
    EXPECT_EQ(message, "Cannot play: the animation has only 1 frame.");

    QStringList filters;
    Save("a.bam", rw::WriteBam(SampleBam()));
    ClickFile(QStringLiteral("a.bam"));
    WithModal([] { Form1->Button3->click(); },
              [&] {
                  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                  ASSERT_NE(dialog, nullptr);
                  filters = dialog->nameFilters();
                  dialog->reject();
              });
    EXPECT_EQ(filters, QStringList({"Gif Animated (*.gif)", "Animated PNG (*.png)"}));
}

// The choice lives in the viewer's own settings, never in settings.dat; a window made
// later starts in it, Russian by default.
TEST_F(Language, TheChoiceIsRememberedAndANewWindowStartsInIt) {
    EXPECT_EQ(Application->Language(), "ru");
    const QString before = SettingsDat(Dir);
    Choose(Form1->EnglishAction);
    EXPECT_EQ(ReadLanguage(), "en");
    EXPECT_EQ(SettingsDat(Dir), before);

    Application->DestroyForms();
    InitProgram(*Application);
    EXPECT_TRUE(Form1->EnglishAction->isChecked());
    EXPECT_EQ(Form1->N1->title(), "File");
    EXPECT_EQ(Form4->windowTitle(), "Save Options");
    EXPECT_EQ(Form3->Panel1->text(), "Saving...");

    Choose(Form1->RussianAction);
    EXPECT_EQ(ReadLanguage(), "ru");
    Application->DestroyForms();
    InitProgram(*Application);
    EXPECT_TRUE(Form1->RussianAction->isChecked());
    EXPECT_EQ(Form1->N1->title(), "Файл");
    EXPECT_TRUE(Errors.empty());
}
