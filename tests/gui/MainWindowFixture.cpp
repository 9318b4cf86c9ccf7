/*
 * Builds the program's real windows afresh for each GUI test and drives them with clicks. SetUp
 * enters the temporary folder before InitProgram runs, and TearDown destroys the forms before the
 * old directory returns. The Save helpers put sample files in that folder for the windows to find.
 * OpenArchive goes through WithModal, because its click does not return until the dialog closes,
 * while ClickFile finds a row and hands it to ClickLine.
 */
#include "MainWindowFixture.h"

#include "PvrzWriter.h"
#include "V2Writer.h"

#include <QFileDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/MainUnit.h"
#include "app/Program.h"
#include "ui/FileCtrl.h"
#include "ui/Forms.h"

using namespace kadrograf;
namespace fs = std::filesystem;

void MainWindowTest::SetUp() {
    Before = fs::current_path();
    fs::current_path(Dir);
    // The viewer's own settings (zoom, language) start afresh, beside the test's folder so
    // that tests listing what was written there do not see them.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(Config.Path.string()));
    // Set before InitProgram, so that errors raised during start-up are recorded too.
    Application->SetErrorBox([this](const QString& Message) { Errors.push_back(Message); });
    InitProgram(*Application);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
}

void MainWindowTest::TearDown() {
    Application->DestroyForms();
    // The folder is left before Temp's destructor removes it.
    fs::current_path(Before);
}

std::string MainWindowTest::Save(const std::string& Name, const rw::Bytes& Data) const {
    const std::string path = (Dir / Name).string();
    rw::SaveFile(path, Data);
    return path;
}

void MainWindowTest::SaveSecondGeneration() const {
    rw::Pvr page{.Width = 16, .Height = 16};
    // With 16 pixels a row, i < 128 covers rows 0 to 7. The clear rows stay red beneath alpha 0.
    for (int i = 0; i < 256; ++i) page.Rgba.insert(page.Rgba.end(), {255, 0, 0, uint8_t(i < 128 ? 255 : 0)});
    // The blocks below refer to this file by Page = 3, so name and number must change together.
    Save("MOS0003.PVRZ", rw::WritePvrz(page));
    rw::BamV2 bam;
    bam.Frames.push_back({.Width = 16, .Height = 16, .CenterX = 4, .CenterY = 2,
                          .Blocks = {{.Page = 3, .Width = 16, .Height = 16}}});
    bam.Frames.push_back({.Width = 4, .Height = 4, .Blocks = {{.Page = 3, .Width = 4, .Height = 4}}});
    bam.Cycles.push_back({.FirstFrame = 0, .FrameCount = 2});
    Save("glow.bam", rw::WriteBamV2(bam));
    Save("sky.bam", rw::WriteMosV2({.Width = 16, .Height = 12, .Blocks = {{.Page = 3, .Width = 16, .Height = 12}}}));
}

void MainWindowTest::WithModal(const std::function<void()>& Trigger, const std::function<void()>& Inside) {
    bool ran = false;
    // Queued before Trigger, which blocks in the modal window's own event loop; the timer fires
    // inside that loop.
    QTimer::singleShot(0, [&] {
        ran = true;
        QWidget* modal = QApplication::activeModalWidget();
        Inside();
        // A window Inside left open would keep Trigger from returning, so it is reported and
        // closed.
        if (modal && modal == QApplication::activeModalWidget() && modal->isVisible()) {
            ADD_FAILURE() << "the modal window " << modal->objectName().toStdString() << " is still open";
            modal->close();
        }
    });
    Trigger();
    // If Trigger opened no event loop, the timer is still pending and refers to this call's
    // locals, so it gets its turn before they go.
    if (!ran) QTest::qWait(0);
}

void MainWindowTest::OpenArchive(const std::string& Path) {
    WithModal([] { Form1->Button2->click(); },
              [&] {
                  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                  // A failed assertion leaves only this lambda; WithModal then closes whatever
                  // window is open.
                  ASSERT_NE(dialog, nullptr);
                  dialog->selectFile(QString::fromStdString(Path));
                  QMetaObject::invokeMethod(dialog, "accept");
              });
}

void MainWindowTest::ClickLine(TListBox* List, int Row) {
    const QRect line = List->visualItemRect(List->item(Row));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, line.center());
}

void MainWindowTest::ClickFile(const QString& Name) {
    Form1->FileListBox1->Update();
    // The list was just refreshed, so files saved since the last listing are found.
    const QList<QListWidgetItem*> found = Form1->FileListBox1->findItems(Name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << Name.toStdString();
    ClickLine(Form1->FileListBox1, Form1->FileListBox1->row(found.front()));
}

rw::Bam SampleBam() {
    rw::Bam bam;
    rw::SetColor(bam.Pal, 0, 0x00, 0xC8, 0x00);
    bam.Frames.push_back({.Width = 3, .Height = 2, .CenterX = 0, .CenterY = 0, .Pixels = {1, 0, 2, 3, 4, 0}});
    bam.Frames.push_back({.Width = 5,
                          .Height = 4,
                          .CenterX = -3,
                          .CenterY = -7,
                          .Pixels = rw::Bytes(20, 9),
                          .Compressed = false});
    bam.Frames.push_back({.Width = 2, .Height = 2, .CenterX = 1, .CenterY = 1, .Pixels = {5, 6, 7, 8}});
    bam.Cycles = {{.Frames = {0, 1, 2}}, {.Frames = {2}}, {.Frames = {}}, {.Frames = {1, 0}}};
    return bam;
}

rw::Mos SampleMos() {
    rw::Mos mos;
    mos.Width = 5;
    mos.Height = 3;
    mos.BlockSize = 4;
    // 5 x 3 pixels; with 4-pixel tiles the second column is 1 pixel wide.
    mos.Pixels = rw::Bytes(15, 50);
    return mos;
}

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
