// TForm1's export commands: the frame on show and the MOS picture to BMP, the cycle on
// show to an animated GIF. They gather what is on show and the options in force and
// hand them to the core export functions.
#include <QCheckBox>
#include <QFile>

#include <optional>
#include <string>

#include "app/MainUnit.h"
#include "export/ExportSettings.h"
#include "export/Exports.h"
#include "export/ExportsV2.h"
#include "export/Waiting.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace kadrograf {

namespace {

// Runs the shared save dialog for one kind of file; a name typed without an extension
// gets Extension. The chosen path as the file system takes it, or empty on cancel.
std::string AskSaveName(TFileDialog& Dialog, const QString& Filter, const QString& Extension) {
    Dialog.SetFilter(Filter);
    Dialog.SetDefaultExt(Extension);
    if (!Dialog.Execute()) return {};
    return QFile::encodeName(Dialog.FileName()).toStdString();
}

// The picture on show to a BMP file the user names, at Depth or at its own depth.
// With no picture on show there is nothing to save, and nothing is asked.
void ExportPictureOnShow(TForm1& Form, std::optional<TPixelFormat> Depth) {
    const TBitmap& picture = Form.Image1->Bitmap();
    if (picture.Empty()) return;
    const std::string name =
        AskSaveName(*Form.SaveDialog1, QStringLiteral("Bitmap (*.bmp)|*.bmp"), QStringLiteral("bmp"));
    if (name.empty()) return;
    ExportBitmap(picture, Depth, name);
}

}  // namespace

// A second-generation frame or picture is drawn anew for the file, with its alpha at 32
// bits and over the export background below; the one on show lies over a checkerboard.
void TForm1::Button4Click() {
    if (!FBamV2) return ExportPictureOnShow(*this, EffectivePixelFormat(CurrentSettings));
    if (Image1->Bitmap().Empty()) return;
    const std::string name = AskSaveName(*SaveDialog1, QStringLiteral("Bitmap (*.bmp)|*.bmp"), QStringLiteral("bmp"));
    if (name.empty()) return;
    ExportV2Bitmap(RenderV2Frame({*FBamV2, *FPages}, UpDown1->Position() - 1, ScrollBar1->value() - 1),
                   EffectivePixelFormat(CurrentSettings), V2ExportBackground(CurrentSettings), name);
}

void TForm1::Button5Click() {
    const std::optional<TPixelFormat> depth =
        CheckBox3->isChecked() ? std::optional(EffectivePixelFormat(CurrentSettings)) : std::nullopt;
    if (!FMosV2) return ExportPictureOnShow(*this, depth);
    const std::string name = AskSaveName(*SaveDialog1, QStringLiteral("Bitmap (*.bmp)|*.bmp"), QStringLiteral("bmp"));
    if (name.empty()) return;
    ExportV2Bitmap(AssembleMOSV2(*FMosV2, *FPages), depth, V2ExportBackground(CurrentSettings), name);
}

void TForm1::Label11Click() { CheckBox3->toggle(); }

// A cycle without frames (or no BAM behind the page after a failed load) gives nothing
// to save: no dialog, no message.
void TForm1::Button3Click() {
    if (!CurrentBAM) return;
    const int cycle = UpDown1->Position() - 1;
    if (CycleFrameCount(cycle) == 0) return;
    const std::string name =
        AskSaveName(*SaveDialog1, QStringLiteral("Gif Animated (*.gif)|*.gif"), QStringLiteral("gif"));
    if (name.empty()) return;
    const TSavingNotice notice(*Form3);
    const auto repaint = [](int, int) { Form3->Repaint(); };
    if (FBamV2) return ExportV2CycleGIF({*FBamV2, *FPages}, cycle, CurrentSettings, name, TGifColors::Halftone, repaint);
    const TBamSource source = BamSource();
    ExportCycleGIF({*CurrentBAM, *source.Stream, source.Offset}, cycle, CurrentSettings, name, TGifColors::Halftone,
                   repaint);
}

}  // namespace kadrograf
