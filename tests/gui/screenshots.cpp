// kadrograf-screenshots DEMODIR OUTDIR: opens the real windows on the demo folder, shows
// a BAM frame, the second-generation flame, and then the MOS picture through the
// loose-file browser, and saves each main window as OUTDIR/screenshot-bam.png,
// screenshot-v2.png and screenshot-mos.png. Run it on a display (an X virtual frame
// buffer will do); it is not one of the tests.
#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "app/MainUnit.h"
#include "app/Program.h"
#include "ui/FileCtrl.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

using namespace kadrograf;

namespace {

// Clicks the file Name in the loose-file list, as the user would.
bool ClickFile(const QString& Name) {
    const QList<QListWidgetItem*> found = Form1->FileListBox1->findItems(Name, Qt::MatchExactly);
    if (found.size() != 1) return false;
    const QRect line = Form1->FileListBox1->visualItemRect(found.front());
    QTest::mouseClick(Form1->FileListBox1->viewport(), Qt::LeftButton, {}, line.center());
    return true;
}

bool Shoot(const QString& File) {
    QTest::qWait(200);
    return Form1->grab().save(File);
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kadrograf-screenshots DEMODIR OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 1;
    }
    bool failed = false;
    app.SetErrorBox([&](const QString& Message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(Message));
        failed = true;
    });
    InitProgram(app);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) return 1;

    // Frame 3 of the walking hero, with the frame bar moved as by the user
    if (!ClickFile(QStringLiteral("hero.bam"))) return 1;
    Form1->ScrollBar1->setValue(3);
    if (!Shoot(out + QStringLiteral("/screenshot-bam.png"))) return 1;

    // The flame of the second generation, its translucent halo over the checkerboard
    if (!ClickFile(QStringLiteral("glow.bam"))) return 1;
    Form1->ScrollBar1->setValue(4);
    if (!Shoot(out + QStringLiteral("/screenshot-v2.png"))) return 1;

    // The landscape, listed once the filter box shows MOS images
    Form1->FilterComboBox1->setCurrentIndex(1);
    if (!ClickFile(QStringLiteral("valley.mos"))) return 1;
    if (!Shoot(out + QStringLiteral("/screenshot-mos.png"))) return 1;
    return failed ? 1 : 0;
}
