// The BAM frame viewer and playback headless: cycles and frames, transparency, the
// preview driven by its timer and fitted to the canvas, and a BAM on show outliving its
// archive's replacement.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "app/Animation.h"
#include "app/MainUnit.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

using namespace kadrograf;

// Failures name sizes as they read.
void PrintTo(const QSize& Size, std::ostream* Out) { *Out << Size.width() << "x" << Size.height(); }

namespace {

// The frame texts: position, compression, size, centre.
struct FrameTexts {
    QString Position, Compression, Size, Center;
    friend bool operator==(const FrameTexts&, const FrameTexts&) = default;
    friend std::ostream& operator<<(std::ostream& Out, const FrameTexts& T) {
        return Out << (QStringList{T.Position, T.Compression, T.Size, T.Center}.join(' ').toStdString());
    }
};

FrameTexts Texts() {
    return {Form1->StaticText2->text(), Form1->StaticText1->text(), Form1->StaticText4->text(),
            Form1->StaticText5->text()};
}

const FrameTexts Frame0At1 = {"1/3", "Есть", "3x2", "0x0"};

// The sample with cycle 1 playing frame 0, then a frame too large to decode. Its hot spot
// keeps the cycle's canvas small: the canvas size is kept in 16 bits, and 25539 + 40000
// leaves 3.
rw::Bam WithFailingFrame() {
    rw::Bam bam = SampleBam();
    bam.Frames.push_back({.Width = 40000, .Height = 40000, .CenterX = -25539, .CenterY = -25539, .Data = rw::Bytes{1}});
    bam.Cycles[0].Frames = {0, 3};
    return bam;
}

// One cycle playing two frames of Width x Height: its canvas is that size.
rw::Bam TwoFrames(uint16_t Width, uint16_t Height) {
    rw::Bam bam;
    const rw::BamFrame frame{.Width = Width, .Height = Height, .Pixels = rw::Bytes(size_t(Width) * Height, 1)};
    bam.Frames = {frame, frame};
    bam.Cycles = {{.Frames = {0, 1}}};
    return bam;
}

class Viewer : public MainWindowTest {
protected:
    // Loads the loose BAM Bam as "sample.bam".
    void Show(const rw::Bam& Bam) {
        Save("sample.bam", rw::WriteBam(Bam));
        ClickFile(QStringLiteral("sample.bam"));
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
    static void NextCycle() { Form1->UpDown1->UpButton()->click(); }
    static void PreviousCycle() { Form1->UpDown1->DownButton()->click(); }
};

TEST_F(Viewer, TheFrameBarStepsThroughTheCycleShowingEachFramesDetails) {
    Show(SampleBam());
    EXPECT_EQ(Texts(), Frame0At1);
    QTest::mouseClick(Form1->ScrollBar1, Qt::LeftButton, {}, QPoint(Form1->ScrollBar1->width() - 3, 8));  // right arrow
    EXPECT_EQ(Texts(), (FrameTexts{"2/3", "Нет", "5x4", "-3x-7"}));
    Form1->ScrollBar1->setValue(3);  // as dragging the thumb does
    EXPECT_EQ(Texts(), (FrameTexts{"3/3", "Есть", "2x2", "1x1"}));
    EXPECT_EQ(Form1->Image1->Bitmap().Width(), CurrentBAM->Tables().Cycles[0].Width);
}

TEST_F(Viewer, ACycleWithFewerFramesStartsAtItsFrameOne) {
    Show(SampleBam());
    Form1->ScrollBar1->setValue(3);
    NextCycle();
    EXPECT_EQ(Form1->StaticText7->text(), "2");
    EXPECT_EQ(Form1->ScrollBar1->maximum(), 1);
    EXPECT_EQ(Texts(), (FrameTexts{"1/1", "Есть", "2x2", "1x1"}));
    EXPECT_EQ(Form1->Image1->Bitmap().Width(), CurrentBAM->Tables().Cycles[1].Width);
}

TEST_F(Viewer, ACycleWithoutFramesKeepsThePreviousFrameOnShow) {
    Show(SampleBam());
    NextCycle();
    const FrameTexts before = Texts();
    const QImage picture = Form1->Image1->Picture();
    NextCycle();
    EXPECT_EQ(Form1->StaticText7->text(), "3");
    EXPECT_EQ(Form1->ScrollBar1->maximum(), 1);
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(Form1->Image1->Picture(), picture);
}

TEST_F(Viewer, CompressionFollowsTheFrameInACycleNotNumberedInOrder) {
    Show(SampleBam());
    for (int i = 0; i < 3; ++i) NextCycle();
    EXPECT_EQ(Texts(), (FrameTexts{"1/2", "Нет", "5x4", "-3x-7"}));
    Form1->ScrollBar1->setValue(2);
    EXPECT_EQ(Texts(), (FrameTexts{"2/2", "Есть", "3x2", "0x0"}));
}

TEST_F(Viewer, TheCycleControlStopsAtBothEnds) {
    Show(SampleBam());
    int clicks = 0;
    QObject::connect(Form1->UpDown1, &TUpDown::Click, [&] { ++clicks; });
    PreviousCycle();
    EXPECT_EQ(Form1->StaticText7->text(), "1");
    EXPECT_EQ(clicks, 0);
    for (int i = 0; i < 5; ++i) NextCycle();
    EXPECT_EQ(Form1->StaticText7->text(), "4");
    EXPECT_EQ(Form1->UpDown1->Position(), 4);
    EXPECT_EQ(clicks, 3);
}

TEST_F(Viewer, TransparentLeavesOutTheBackgroundPixelsOnly) {
    Show(SampleBam());
    auto opaque = [] {
        QList<QPoint> points;
        const QImage& p = Form1->Image1->Picture();
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (qAlpha(p.pixel(x, y)) == 255) points << QPoint(x, y);
        return points;
    };
    const int all = Form1->Image1->Picture().width() * Form1->Image1->Picture().height();
    EXPECT_EQ(opaque().size(), all);
    Form1->CheckBox2->click();
    EXPECT_TRUE(Form1->Image1->Transparent());
    // Frame 0 stands at 1,1 on its canvas; of its pixels 1 0 2 / 3 4 0 four are not background.
    const int left = CurrentBAM->Tables().Cycles[0].MaxCenterX, top = CurrentBAM->Tables().Cycles[0].MaxCenterY;
    EXPECT_EQ(opaque(), (QList<QPoint>{{left, top}, {left + 2, top}, {left, top + 1}, {left + 1, top + 1}}));
    // In the main window the see-through pixels show the picture area, of the same colour.
    EXPECT_EQ(Form1->ScrollBox1->viewport()->grab().toImage().pixel(0, 0), qRgb(0, 0xC8, 0));
    Form1->CheckBox2->click();
    EXPECT_EQ(opaque().size(), all);
}

// ---- playback ----

TEST_F(Viewer, OneFrameCannotBePlayed) {
    Show(SampleBam());
    NextCycle();
    QString text, caption;
    bool hasIcon = true;
    WithModal([] { Form1->Button1->click(); },
              [&] {
                  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                  ASSERT_NE(box, nullptr);
                  text = box->text();
                  caption = box->windowTitle();
                  hasIcon = box->icon() != QMessageBox::NoIcon;
                  box->accept();
              });
    EXPECT_EQ(text, "Невозможно проиграть: анимация содержит только 1 кадр.");
    EXPECT_EQ(caption, "Kadrograf v1.0 Alpha");
    EXPECT_FALSE(hasIcon);
    EXPECT_FALSE(Playing);
    EXPECT_FALSE(Form2->isVisible());
}

// The preview takes the cycle's canvas at the zoom in force: the whole canvas in view
// where the screen has room (never smaller than designed), within the screen and
// scrolled where it has not; a larger preview shrinks back for a smaller canvas.
TEST_F(Viewer, ThePreviewFitsTheZoomedCanvasWithinTheScreen) {
    const QRect screen = Form2->screen()->availableGeometry();
    const QSize designed(246, 235);
    struct Case {
        uint16_t Width, Height;
        int Zoom;
        QSize Client;  // empty: bounded by the screen
        bool Across, Down;  // scrolled that way
    };
    const Case cases[] = {
        {100, 80, 3, {300, 240 + 33}, false, false},
        {768, 768, 3, {}, true, true},  // 2304 x 2304
        {3, 2, 1, designed, false, false},
        {400, 50, 3, {}, true, false},  // 1200 x 150: the whole height, a scroll bar below
    };
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.Width) + "x" + std::to_string(c.Height) + " at " + std::to_string(c.Zoom);
        Show(TwoFrames(c.Width, c.Height));
        Form1->SetZoom(c.Zoom);
        QSize client, picture;
        QRect outside;
        int across = -1, down = -1;
        WithModal([] { Form1->Button1->click(); },
                  [&] {
                      Form1->Timer1Timer();  // frame 2 in the preview
                      QApplication::processEvents();
                      client = Form2->size();
                      outside = Form2->frameGeometry();
                      picture = Form2->Image1->size();
                      across = Form2->ScrollBox1->horizontalScrollBar()->maximum();
                      down = Form2->ScrollBox1->verticalScrollBar()->maximum();
                      Form2->Button1->click();
                  });
        EXPECT_EQ(picture, QSize(c.Width, c.Height) * c.Zoom) << name;
        if (c.Client.isValid()) {
            EXPECT_EQ(client, c.Client) << name;
        }
        EXPECT_TRUE(screen.contains(outside)) << name;
        EXPECT_GE(client.width(), designed.width()) << name;
        EXPECT_GE(client.height(), designed.height()) << name;
        EXPECT_EQ(across > 0, c.Across) << name << ": " << across;
        EXPECT_EQ(down > 0, c.Down) << name << ": " << down;
        // Scrolled across: as wide as the screen lets it be
        if (c.Across) {
            EXPECT_EQ(outside.width(), screen.width()) << name;
        }
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
}

// Timer steps called one by one inside the preview's loop.
TEST_F(Viewer, PlayingOnceShowsFramesTwoToNThenStopsWithThePreviewOpen) {
    Show(SampleBam());
    Form1->ScrollBar1->setValue(2);
    const QImage mainPicture = [] {
        Form1->ScrollBar1->setValue(1);
        return Form1->Image1->Picture();
    }();
    Form1->ScrollBar1->setValue(2);
    WithModal([] { Form1->Button1->click(); },
              [&] {
                  ASSERT_EQ(QApplication::activeModalWidget(), Form2);
                  EXPECT_TRUE(Playing);
                  EXPECT_TRUE(Form1->Timer1->isActive());
                  EXPECT_TRUE(Form2->Image1->Bitmap().Empty());  // opens empty
                  EXPECT_EQ(Form1->Image1->Picture(), mainPicture);  // frame 1, shown on "Проиграть"
                  Form1->Timer1Timer();
                  EXPECT_EQ(Texts(), (FrameTexts{"2/3", "Нет", "5x4", "-3x-7"}));
                  EXPECT_EQ(Form2->Image1->Bitmap().Width(), CurrentBAM->Tables().Cycles[0].Width);
                  Form1->Timer1Timer();
                  EXPECT_EQ(Form1->StaticText2->text(), "3/3");
                  Form1->Timer1Timer();
                  EXPECT_FALSE(Playing);
                  EXPECT_FALSE(Form1->Timer1->isActive());
                  EXPECT_TRUE(Form2->isVisible());
                  EXPECT_EQ(Form1->StaticText2->text(), "3/3");
                  EXPECT_EQ(Form1->Image1->Picture(), mainPicture);  // the main picture stays
                  Form2->Button1->click();
              });
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Playing);
}

// The real 75 ms timer, firing inside the preview's modal loop.
TEST_F(Viewer, PlayingLoopedWrapsAroundUntilClosed) {
    Show(SampleBam());
    Form1->CheckBox1->click();
    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != Form1->StaticText2->text()) seen << Form1->StaticText2->text();
        if (seen.size() == 7) Form2->Button1->click();
    });
    watch.start(5);
    QTimer::singleShot(5000, Form2, [] { Form2->Button1->click(); });  // in case it hangs
    Form1->Button1->click();
    watch.stop();
    EXPECT_EQ(seen, (QStringList{"1/3", "2/3", "3/3", "1/3", "2/3", "3/3", "1/3"}));
    EXPECT_FALSE(Playing);
    EXPECT_FALSE(Form1->Timer1->isActive());

    // Again after "Закрыть": from the start, into an emptied preview.
    Form1->ScrollBar1->setValue(3);
    WithModal([] { Form1->Button1->click(); },
              [] {
                  EXPECT_EQ(Form1->StaticText2->text(), "1/3");
                  EXPECT_TRUE(Form2->Image1->Bitmap().Empty());
                  Form2->reject();  // as Esc or the window manager would
              });
    EXPECT_FALSE(Playing);
    EXPECT_FALSE(Form1->Timer1->isActive());
}

// A frame that fails to decode during playback is reported once per step. While its
// error box is open the timer keeps firing, but a step never starts inside another.
TEST_F(Viewer, AFailingPlaybackStepDoesNotNestErrorBoxes) {
    Show(WithFailingFrame());
    Form1->CheckBox1->click();  // looped: every other step fails
    int depth = 0, deepest = 0;
    Application->SetErrorBox([&](const QString& Message) {
        Errors.push_back(Message);
        deepest = std::max(deepest, ++depth);
        QTest::qWait(300);  // a modal box: the timer keeps firing meanwhile
        --depth;
    });
    QTimer::singleShot(700, Form2, [] { Form2->Button1->click(); });
    Form1->Button1->click();
    ASSERT_FALSE(Errors.empty());
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(Errors.size(), size_t(std::count(Errors.begin(), Errors.end(), Errors.front())));
    EXPECT_FALSE(Playing);
}

// ---- the source of the BAM on show ----

TEST_F(Viewer, AnArchiveBamKeepsWorkingAfterAnotherArchiveIsOpened) {
    OpenArchive(Save("first.bif", rw::WriteBif({{rw::ResTypeBam, rw::WriteBam(SampleBam())}})));
    ClickLine(Form1->ListBox1, 0);
    ASSERT_EQ(Texts(), Frame0At1);
    OpenArchive(Save("second.bif", rw::WriteBif({{rw::ResTypeText, {1}}, {rw::ResTypeMos, rw::WriteMos(SampleMos())}})));
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(Form1->PageControl1->currentWidget(), Form1->TabBAM);
    Form1->ScrollBar1->setValue(2);
    EXPECT_EQ(Texts(), (FrameTexts{"2/3", "Нет", "5x4", "-3x-7"}));
    // Also after an open that fails: the old archive is gone, the BAM still plays.
    rw::Bytes broken = rw::WriteBif({});
    rw::PutU32(broken, rw::BifFileCountOffset, 0x10000000);
    OpenArchive(Save("broken.bif", broken));
    ASSERT_EQ(Errors.size(), 1u);
    Form1->ScrollBar1->setValue(3);
    EXPECT_EQ(Texts(), (FrameTexts{"3/3", "Есть", "2x2", "1x1"}));
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(Viewer, ADecodingErrorIsReportedAndLeavesTheTextsAndPicture) {
    Show(WithFailingFrame());
    const QImage picture = Form1->Image1->Picture();
    Form1->ScrollBar1->setValue(2);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].contains("40000")) << Errors[0].toStdString();
    EXPECT_EQ(Texts(), (FrameTexts{"2/2", "Есть", "3x2", "0x0"}));
    EXPECT_EQ(Form1->Image1->Picture(), picture);
}

// The cycle control lowers the frame bar's maximum, which moves the frame and runs the
// viewer; its error ends the cycle control's handler there, so it is reported once.
TEST_F(Viewer, AnErrorRaisedByAChangeFromCodeEndsTheHandlerThatMadeIt) {
    rw::Bam bam = WithFailingFrame();
    bam.Cycles[0].Frames = {0, 2};
    bam.Cycles[1].Frames = {3};
    Show(bam);
    Form1->ScrollBar1->setValue(2);
    NextCycle();
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Texts(), (FrameTexts{"1/1", "Есть", "2x2", "1x1"}));
}

}  // namespace
