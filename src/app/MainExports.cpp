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
#include "export/Waiting.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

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

void TForm1::Button4Click() { ExportPictureOnShow(*this, EffectivePixelFormat(CurrentSettings)); }

void TForm1::Button5Click() {
    ExportPictureOnShow(*this, CheckBox3->isChecked() ? std::optional(EffectivePixelFormat(CurrentSettings))
                                                      : std::nullopt);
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
    const TBamSource source = BamSource();
    const TSavingNotice notice(*Form3);
    ExportCycleGIF({*CurrentBAM, *source.Stream, source.Offset}, cycle, CurrentSettings, name, TGifColors::Halftone,
                   [](int, int) { Form3->Repaint(); });
}

}  // namespace kadrograf
