// The options dialog TForm4 and its spin edit, driven headless through their real
// controls; modal loops are worked from single-shot timers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "export/GifSaving.h"
#include "platform/Exceptions.h"
#include "ui/IntSpinEdit.h"
#include "../SettingsFiles.h"
#include "../TempDir.h"

using namespace kadrograf;
namespace fs = std::filesystem;

namespace {

using namespace settingstest;

// Reads the swatch's colour from its palette rather than from painted pixels, so the answer
// doesn't depend on the panel having been repainted.
QColor PanelColor(const TForm4& form) {
    return form.Panel1->palette().color(QPalette::Window);
}

// Gives an empty string when no depth is checked, so a comparison with a caption fails cleanly
// instead of following a null pointer.
QString CheckedDepth(const TForm4& form) {
    const QAbstractButton* item = form.RadioGroup1Items->checkedButton();
    return item ? item->text() : QString();
}

// Each test gets its own directory, zeroed global settings and a fresh dialog. Tests then load
// settings with LoadSettings() or Start() before showing the dialog through RunDialog().
class OptionsDialogTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so Temp must stay above Dir, which copies its
    // path.
    const kadrograf::testing::TTempDir Temp;
    const fs::path Dir = Temp.Path;
    std::unique_ptr<TForm4> Form;

    void SetUp() override {
        // Must be set before any load or save, because settings.dat is looked for under StartDir.
        StartDir = Dir.string();
        // These are globals shared by the whole process; without the reset one test's options
        // would carry over into the next.
        CurrentSettings = EditedSettings = DefaultSettings = {};
        Form = std::make_unique<TForm4>();
    }
    void TearDown() override { Form.reset(); }

    fs::path File() const { return Dir / "settings.dat"; }
    void WriteFile(const Bytes& b) const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before a following LoadSettings() reads them. Opening it also truncates whatever
        // file was there.
        std::ofstream(File(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    Bytes ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        // A file that can't be opened yields an empty result, not an error, so check the content
        // before relying on an index.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Start(const Bytes& file) {
        WriteFile(file);
        LoadSettings();
    }

    // Shows the dialog modally and runs Actions inside its loop; they must close it.
    void RunDialog(const std::function<void()>& Actions) {
        // Queued before exec(), the zero timer can fire only once the modal loop is running.
        // Capturing by reference is sound because RunDialog() stays in exec() until the dialog
        // closes.
        QTimer::singleShot(0, Form.get(), [&] {
            Actions();
            // A failed ASSERT inside Actions leaves only that lambda, before it reaches its
            // closing click. Closing the dialog here turns that into a test failure instead of a
            // hang in exec().
            if (Form->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                Form->done(QDialog::Rejected);
            }
        });
        Form->exec();
    }

    // Answers the colour dialog that the next action opens: Pick a colour, or cancel
    // when Pick is invalid. Records the colour it opened on.
    void AnswerColorDialog(QColor Pick, QColor* OpenedOn) {
        // Call this before the click that opens the colour dialog: the click blocks in the nested
        // modal loop, and the timer fires there. Pick is captured by value since this method has
        // returned by then; OpenedOn must still point to a live variable.
        QTimer::singleShot(0, Form.get(), [this, Pick, OpenedOn] {
            QColorDialog* dialog = Form->ColorDialog1;
            ASSERT_TRUE(dialog->isVisible());
            *OpenedOn = dialog->currentColor();
            if (Pick.isValid()) {
                dialog->setCurrentColor(Pick);
                dialog->accept();
            } else {
                // Moves the selection to blue before cancelling, so a dialog that wrongly kept a
                // rejected colour would show blue the next time it opens.
                dialog->setCurrentColor(Qt::blue);
                dialog->reject();
            }
        });
    }
};

TEST_F(OptionsDialogTest, WindowAndControlsAreAsDesigned) {
    EXPECT_EQ(Form->windowTitle(), "Параметры сохранения");
    EXPECT_EQ(Form->size(), QSize(306, 210));
    // Equal minimum and maximum sizes mean the user can't resize the window.
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    EXPECT_FALSE(Form->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "Ok"}, {"Button2", "Отмена"}, {"Button3", "Все по умолчанию"}};
    for (const auto& [name, caption] : buttons) {
        auto* button = Form->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        // With no default or auto-default button, Enter has nothing to press; the next test checks
        // the same from the keyboard side.
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << name;
    }
    const char* names[] = {"PageControl1", "TabSheet1", "GroupBox1", "CheckBox1",  "GroupBox2", "RadioButton1",
                           "RadioButton2", "Panel1",    "GroupBox3", "CheckBox2",  "Label1",    "SpinEdit1",
                           "TabSheet2",    "RadioGroup1", "ColorDialog1"};
    for (const char* name : names) EXPECT_NE(Form->findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(Form->PageControl1->tabText(0), "Свойства GIF");
    EXPECT_EQ(Form->PageControl1->tabText(1), "Свойства BMP");
    QStringList depths;
    for (QAbstractButton* item : Form->RadioGroup1Items->buttons()) depths << item->text();
    EXPECT_EQ(depths, QStringList({"4 бит (16 цветов)", "8 бит (256 цветов)", "16 бит (65536 цветов)",
                                   "24 бит (16млн цветов)", "32 бит (True color)"}));
}

TEST_F(OptionsDialogTest, DefaultViewAndEnterOrEscCloseNothing) {
    // The test writes no settings file first, so the values expected below are the defaults.
    LoadSettings();
    RunDialog([&] {
        EXPECT_TRUE(Form->CheckBox1->isChecked());
        EXPECT_FALSE(Form->RadioButton1->isEnabled());
        EXPECT_FALSE(Form->RadioButton2->isEnabled());
        EXPECT_FALSE(Form->Panel1->isEnabled());
        EXPECT_TRUE(Form->RadioButton1->isChecked());
        EXPECT_EQ(PanelColor(*Form), QColor(255, 0, 255));
        EXPECT_TRUE(Form->CheckBox2->isChecked());
        EXPECT_EQ(Form->SpinEdit1->Value(), 15);
        EXPECT_EQ(CheckedDepth(*Form), "8 бит (256 цветов)");
        EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheet1);
        EXPECT_EQ(EditedSettings, CurrentSettings) << "showing the options changes none of them";

        // Each key goes both to the form and to the spin edit's inner line edit, since a key
        // pressed in a child can take a different route to the dialog.
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(Form.get(), key);
            QTest::keyClick(Form->SpinEdit1->Editor(), key);
            EXPECT_TRUE(Form->isVisible()) << key;
        }
        Form->Button2->click();
    });
}

TEST_F(OptionsDialogTest, TransparencyGreysOutTheColourChoiceWithoutChangingIt) {
    LoadSettings();
    RunDialog([&] {
        // Transparency starts checked, so this click turns it off and enables the colour controls.
        Form->CheckBox1->click();
        EXPECT_EQ(EditedSettings.Transparent, 0);
        EXPECT_TRUE(Form->RadioButton1->isEnabled() && Form->RadioButton2->isEnabled() && Form->Panel1->isEnabled());
        Form->RadioButton2->click();
        EXPECT_EQ(EditedSettings.CustomBackground, 1);

        Form->CheckBox1->click();
        EXPECT_EQ(EditedSettings.Transparent, 1);
        EXPECT_FALSE(Form->RadioButton1->isEnabled() || Form->RadioButton2->isEnabled() || Form->Panel1->isEnabled());
        EXPECT_TRUE(Form->RadioButton2->isChecked());
        EXPECT_EQ(EditedSettings.CustomBackground, 1);

        // A greyed-out swatch opens no colour dialog.
        QTimer::singleShot(0, Form.get(), [&] {
            // Were the dialog to open, the click below would block in its loop and this timer
            // would close it. Otherwise the dialog is hidden and there is nothing to do.
            if (Form->ColorDialog1->isVisible()) {
                ADD_FAILURE() << "the colour dialog opened";
                Form->ColorDialog1->reject();
            }
        });
        QTest::mouseClick(Form->Panel1, Qt::LeftButton);
        Form->Button1->click();
    });
    EXPECT_EQ(CurrentSettings.Transparent, 1);
    EXPECT_EQ(CurrentSettings.CustomBackground, 1);
}

TEST_F(OptionsDialogTest, ConfirmingAColourSwitchesToOtherAndCancellingChangesNothing) {
    LoadSettings();
    QColor openedOn;
    const QColor picked(0x12, 0x34, 0x56);
    RunDialog([&] {
        Form->CheckBox1->click();
        ASSERT_TRUE(Form->RadioButton1->isChecked());

        AnswerColorDialog(QColor(), &openedOn);
        QTest::mouseClick(Form->Panel1, Qt::LeftButton);
        // The first opening is on green although the swatch is magenta: the dialog's starting
        // colour doesn't come from the setting.
        EXPECT_EQ(openedOn, QColor(Qt::green)) << "lime the first time";
        EXPECT_TRUE(Form->RadioButton1->isChecked());
        EXPECT_EQ(PanelColor(*Form), QColor(255, 0, 255));
        EXPECT_EQ(EditedSettings.CustomBackground, 0);
        EXPECT_EQ(EditedSettings.BackgroundColor, 0x00FF00FFu);

        AnswerColorDialog(picked, &openedOn);
        QTest::mouseClick(Form->Panel1, Qt::LeftButton);
        EXPECT_EQ(openedOn, QColor(Qt::green)) << "a cancelled colour is not remembered";
        EXPECT_TRUE(Form->RadioButton2->isChecked());
        EXPECT_EQ(PanelColor(*Form), picked);
        EXPECT_EQ(EditedSettings.CustomBackground, 1);
        // Red is stored in the lowest byte: 0x12, 0x34, 0x56 become 0x56 << 16 | 0x34 << 8 | 0x12,
        // or 0x00563412. The magenta checked earlier reads the same in either order and couldn't
        // reveal a swap.
        EXPECT_EQ(EditedSettings.BackgroundColor, 0x00563412u);
        Form->Button1->click();
    });
    EXPECT_EQ(CurrentSettings.BackgroundColor, 0x00563412u);
    EXPECT_EQ(CurrentSettings.CustomBackground, 1);

    // Next time the colour dialog opens on what it returned last, not on the setting.
    RunDialog([&] {
        AnswerColorDialog(QColor(), &openedOn);
        QTest::mouseClick(Form->Panel1, Qt::LeftButton);
        EXPECT_EQ(openedOn, picked);
        Form->Button2->click();
    });
}

TEST_F(OptionsDialogTest, AlwaysOpensOnTheGifPage) {
    LoadSettings();
    RunDialog([&] {
        Form->PageControl1->setCurrentWidget(Form->TabSheet2);
        Form->Button1->click();
    });
    RunDialog([&] {
        EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheet1);
        Form->Button2->click();
    });
}

TEST_F(OptionsDialogTest, Typing40AndOkStores15) {
    LoadSettings();
    RunDialog([&] {
        QLineEdit* editor = Form->SpinEdit1->Editor();
        editor->selectAll();
        QTest::keyClicks(editor, "40");
        // Ok is pressed straight after the digits, with no Enter or Tab in between, so an
        // out-of-range text must be clamped without a separate commit.
        QTest::mouseClick(Form->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(CurrentSettings.FramesPerSecond, 15);
    // Byte 12 of the record holds the frames per second.
    EXPECT_EQ(ReadFile()[12], 15);
}

TEST_F(OptionsDialogTest, EachControlWritesItsField) {
    LoadSettings();
    RunDialog([&] {
        Form->CheckBox2->click();
        Form->SpinEdit1->SetValue(4);
        Form->PageControl1->setCurrentWidget(Form->TabSheet2);
        Form->RadioGroup1Items->button(4)->click();
        Form->Button1->click();
    });
    TExportSettings expected = DefaultSettings;
    expected.Loop = 0;
    expected.FramesPerSecond = 4;
    // The fifth depth, button 4, is stored as 7: the field holds a format number, not the index of
    // the button.
    expected.BitmapPixelFormat = 7;
    EXPECT_EQ(CurrentSettings, expected);
    EXPECT_EQ(ReadFile(), RecordBytes(expected));
}

TEST_F(OptionsDialogTest, CancelRewritesTheFileWithTheOptionsInForce) {
    Start(ForeignFile);
    RunDialog([&] {
        Form->CheckBox2->click();
        Form->SpinEdit1->SetValue(3);
        Form->CheckBox1->click();
        WriteFile({1, 2, 3});  // so that the rewrite shows
        Form->Button2->click();
    });
    // The edits touched only the edited copy, so the options in force still match the loaded file,
    // and the three-byte file is replaced by the full record.
    EXPECT_EQ(RecordBytes(CurrentSettings), ForeignFile);
    EXPECT_EQ(ReadFile(), ForeignFile);
}

TEST_F(OptionsDialogTest, AllDefaultsTakesEffectOnlyWithOk) {
    const std::pair<const char*, Bytes> cases[] = {{"Button2", ForeignFile}, {"Button1", DefaultFile}};
    for (const auto& [closer, expected] : cases) {
        SCOPED_TRACE(closer);
        // Reloads for each closer, because both passes share one dialog and the previous pass has
        // changed its controls and the edited options.
        Start(ForeignFile);
        RunDialog([&] {
            EXPECT_EQ(RecordBytes(EditedSettings), ForeignFile);
            Form->Button3->click();
            EXPECT_TRUE(Form->isVisible());
            EXPECT_EQ(EditedSettings, DefaultSettings);
            EXPECT_TRUE(Form->CheckBox1->isChecked());
            EXPECT_EQ(CheckedDepth(*Form), "8 бит (256 цветов)");
            Form->findChild<QPushButton*>(closer)->click();
        });
        EXPECT_EQ(RecordBytes(CurrentSettings), expected);
        EXPECT_EQ(ReadFile(), expected);
    }
}

// The loop box is cleared as well as set, so it never shows a loop the options lack.
TEST_F(OptionsDialogTest, LoopBoxFollowsTheOptionsAfterCancel) {
    Start(ForeignFile);
    RunDialog([&] {
        EXPECT_FALSE(Form->CheckBox2->isChecked());
        Form->CheckBox2->click();
        Form->Button2->click();
    });
    // The same form object is shown again with its box still checked from the first run, so
    // showing it must actively uncheck the box.
    RunDialog([&] {
        EXPECT_FALSE(Form->CheckBox2->isChecked());
        EXPECT_EQ(EditedSettings.Loop, 0);
        Form->Button2->click();
    });
}

TEST_F(OptionsDialogTest, ForeignValuesAreShownInRangeAndKeptUntilEdited) {
    Bytes file = ForeignFile;
    file[12] = 40;  // frames per second
    file[20] = 9;   // no depth the dialog offers
    Start(file);
    RunDialog([&] {
        EXPECT_EQ(Form->SpinEdit1->Value(), 15);
        EXPECT_EQ(Form->SpinEdit1->Editor()->text(), "15");
        EXPECT_EQ(CheckedDepth(*Form), "8 бит (256 цветов)");
        Form->Button2->click();
    });
    // The 15 and the 8-bit choice are only what the controls display. The 40 and the 9 must
    // survive the rewrite, so filling the controls mustn't write back to the options.
    EXPECT_EQ(ReadFile(), file);
}

TEST_F(OptionsDialogTest, FailedSaveOnHideRaisesCannotCreate) {
    LoadSettings();
    // This directory doesn't exist, so the settings file can't be created in it.
    StartDir = (Dir / "gone").string();
    // FormHide() is called directly so the exception reaches EXPECT_THROW without passing through
    // Qt's event handling, which doesn't support exceptions thrown across it.
    EXPECT_THROW(Form->FormHide(), EFCreateError);
}

// ---- TIntSpinEdit ----

TEST(IntSpinEdit, ValuesFromCodeAreClamped) {
    TIntSpinEdit spin;
    spin.SetRange(1, 15);
    // Covers a value inside the range, both sides outside it, and the extremes of int.
    const std::pair<int, int> cases[] = {{7, 7}, {0, 1}, {-3, 1}, {40, 15}, {INT_MAX, 15}, {INT_MIN, 1}};
    for (const auto& [given, shown] : cases) {
        spin.SetValue(given);
        EXPECT_EQ(spin.Value(), shown) << given;
        EXPECT_EQ(spin.Editor()->text(), QString::number(shown)) << given;
    }
}

TEST(IntSpinEdit, TypedValueIsClampedWhenEditingEnds) {
    TIntSpinEdit spin;
    spin.SetRange(1, 15);
    // A lone minus sign and an empty text can be typed but aren't numbers; both end up as the
    // minimum, 1.
    const std::pair<const char*, const char*> cases[] = {{"40", "15"}, {"0", "1"}, {"-", "1"}, {"", "1"}, {"9", "9"}};
    for (const auto& [typed, shown] : cases) {
        spin.SetValue(5);
        spin.Editor()->selectAll();
        // Deletes the selected 5 explicitly, since typing the empty case sends no keys and would
        // leave the old text in place.
        QTest::keyClick(spin.Editor(), Qt::Key_Backspace);
        QTest::keyClicks(spin.Editor(), typed);
        EXPECT_EQ(spin.Editor()->text(), typed);
        EXPECT_EQ(spin.Value(), QString(shown).toInt()) << "the value is in range while typing";
        // The widget is never shown and so has no real focus to lose; the event that ends editing
        // is sent by hand.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(spin.Editor(), &focusOut);
        EXPECT_EQ(spin.Editor()->text(), shown) << typed;
    }
    spin.Editor()->selectAll();
    QTest::keyClicks(spin.Editor(), "7x");
    EXPECT_EQ(spin.Editor()->text(), "7") << "letters are refused";
}

TEST(IntSpinEdit, ArrowsStepWithinRangeAndChangeFiresOnNewText) {
    TIntSpinEdit spin;
    spin.SetRange(1, 15);
    spin.SetValue(14);
    int changes = 0;
    // Connected after SetValue(14), so the count starts with the first arrow click.
    QObject::connect(&spin, &TIntSpinEdit::Change, [&] { ++changes; });
    // Relies on the up button being the first child tool button; the arrow type check below guards
    // that order.
    auto* up = spin.findChildren<QToolButton*>().at(0);
    auto* down = spin.findChildren<QToolButton*>().at(1);
    ASSERT_EQ(up->arrowType(), Qt::UpArrow);
    up->click();
    // The first click goes from 14 to 15 and the second stays at the maximum, so only one change
    // is counted.
    up->click();
    EXPECT_EQ(spin.Value(), 15);
    EXPECT_EQ(changes, 1);
    spin.SetValue(15);
    EXPECT_EQ(changes, 1) << "the same text raises nothing";
    down->click();
    EXPECT_EQ(spin.Value(), 14);
    EXPECT_EQ(changes, 2);
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets need a QApplication, so it is created before the tests run and outlives them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
