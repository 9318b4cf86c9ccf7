/*
 * Builds the options dialog in code and keeps its controls and EditedSettings in step. The
 * constructor places the controls first and connects their signals last. Each showing copies
 * CurrentSettings into EditedSettings, and UpDateOptionsForm puts that copy into the controls;
 * from then on each change of a control goes through its handler into EditedSettings. Ok copies
 * the result back to CurrentSettings, Cancel does not, and both hide the dialog, which saves.
 */
#include "export/GifSaving.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

#include "ui/Forms.h"
#include "ui/IntSpinEdit.h"
#include "ui/Translation.h"

namespace kadrograf {

TForm4* Form4 = nullptr;

namespace {

// One row of the colour depth list: Caption is only marked for translation here and goes through
// SetCaption later, Code is the pixel format stored when the row is chosen.
struct TDepthItem {
    const char* Caption;
    TPixelFormat Code;
};

// The items of RadioGroup1, in order; the item index is the button id.
constexpr TDepthItem DepthItems[] = {
    {QT_TRANSLATE_NOOP("kadrograf::TForm4", "4 бит (16 цветов)"), pf4bit},
    {QT_TRANSLATE_NOOP("kadrograf::TForm4", "8 бит (256 цветов)"), pf8bit},
    {QT_TRANSLATE_NOOP("kadrograf::TForm4", "16 бит (65536 цветов)"), pf16bit},
    {QT_TRANSLATE_NOOP("kadrograf::TForm4", "24 бит (16млн цветов)"), pf24bit},
    {QT_TRANSLATE_NOOP("kadrograf::TForm4", "32 бит (True color)"), pf32bit},
};

// Converts channel by channel, so nothing depends on how either type packs its bytes. The result
// is opaque, and FromQColor drops the alpha on the way back.
QColor ToQColor(TColor Color) {
    return QColor(GetRValue(Color), GetGValue(Color), GetBValue(Color));
}

TColor FromQColor(const QColor& Color) {
    return RGB(uint8_t(Color.red()), uint8_t(Color.green()), uint8_t(Color.blue()));
}

// Caption is marked for translation at the call.
QPushButton* PlaceButton(QWidget* Parent, const char* Name, const char* Caption, int Y) {
    auto* button = Place<QPushButton>(Parent, Name, 192, Y, 113, 25);
    SetCaption<TForm4>(button, Caption);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // press one of them.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

TForm4::TForm4(QWidget* Parent) : QDialog(Parent) {
    // The window: fixed size, a title and no title-bar buttons.
    setObjectName(QStringLiteral("Form4"));
    SetCaption<TForm4>(this, QT_TR_NOOP("Параметры сохранения"));
    // CustomizeWindowHint turns off the default title-bar hints; without it Qt would add the close
    // button again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(306, 210);
    setFont(FormFont());

    // The two pages
    PageControl1 = Place<QTabWidget>(this, "PageControl1", 0, 0, 185, 209);
    // The pages are made without a parent; addTab gives them to PageControl1, which deletes them
    // with itself. They must exist before the Build methods, which use them as parents.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    SetCaption<TForm4>(TabSheet1, QT_TR_NOOP("Свойства GIF"));
    SetCaption<TForm4>(TabSheet2, QT_TR_NOOP("Свойства BMP"));
    BuildGifPage();
    BuildBmpPage();
    BuildButtons();

    // The colour picker: Qt's own dialog, so it looks and behaves the same everywhere.
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

    // Handlers last, so that the design-time states above write nothing.
    ConnectHandlers();
}

void TForm4::BuildGifPage() {
    GroupBox1 = Place<QGroupBox>(TabSheet1, "GroupBox1", 0, 0, 177, 105);
    SetCaption<TForm4>(GroupBox1, QT_TR_NOOP(" Общие свойства "));
    CheckBox1 = Place<QCheckBox>(GroupBox1, "CheckBox1", 8, 16, 161, 17);
    SetCaption<TForm4>(CheckBox1, QT_TR_NOOP("Прозрачный"));
    GroupBox2 = Place<QGroupBox>(GroupBox1, "GroupBox2", 8, 32, 161, 65);
    SetCaption<TForm4>(GroupBox2, QT_TR_NOOP(" Цвет фона "));
    // Both radio buttons have GroupBox2 as their parent, and that alone makes Qt treat them as
    // exclusive.
    RadioButton1 = Place<QRadioButton>(GroupBox2, "RadioButton1", 8, 16, 145, 17);
    SetCaption<TForm4>(RadioButton1, QT_TR_NOOP("По умолчанию"));
    RadioButton1->setChecked(true);
    RadioButton2 = Place<QRadioButton>(GroupBox2, "RadioButton2", 8, 40, 65, 17);
    SetCaption<TForm4>(RadioButton2, QT_TR_NOOP("Другой"));

    // The colour swatch: a lowered panel filled with the colour.
    Panel1 = Place<QFrame>(GroupBox2, "Panel1", 72, 40, 81, 17);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this the frame would not paint its Window colour, the one palette role SetPanelColor
    // changes.
    Panel1->setAutoFillBackground(true);
    Panel1->setCursor(Qt::PointingHandCursor);
    // A QFrame has no clicked signal, so eventFilter watches its mouse events and calls
    // Panel1Click.
    Panel1->installEventFilter(this);
    SetPanelColor(clFuchsia);

    GroupBox3 = Place<QGroupBox>(TabSheet1, "GroupBox3", 0, 112, 177, 65);
    SetCaption<TForm4>(GroupBox3, QT_TR_NOOP(" Свойства анимации "));
    CheckBox2 = Place<QCheckBox>(GroupBox3, "CheckBox2", 8, 16, 97, 17);
    SetCaption<TForm4>(CheckBox2, QT_TR_NOOP("Зациклить"));
    // Label and field 4 and 2 pixels off the design, for the wider stand-in font
    Label1 = Place<QLabel>(GroupBox3, "Label1", 8, 40, 96, 13);
    SetCaption<TForm4>(Label1, QT_TR_NOOP("Кадров в секунду:"));
    SpinEdit1 = Place<TIntSpinEdit>(GroupBox3, "SpinEdit1", 106, 38, 55, 21);
    SpinEdit1->SetRange(MinFramesPerSecond, MaxFramesPerSecond);
    SpinEdit1->SetValue(MaxFramesPerSecond);
}

void TForm4::BuildBmpPage() {
    RadioGroup1 = Place<QGroupBox>(TabSheet2, "RadioGroup1", 0, 0, 177, 121);
    SetCaption<TForm4>(RadioGroup1, QT_TR_NOOP(" Глубина цвета "));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto* items = new QVBoxLayout(RadioGroup1);
    for (int i = 0; i < int(std::size(DepthItems)); ++i) {
        auto* item = new QRadioButton(RadioGroup1);
        SetCaption<TForm4>(item, DepthItems[i].Caption);
        // The id must stay equal to the index in DepthItems, because RadioGroup1Click uses it to
        // look up the code: id 3 gives pf24bit.
        RadioGroup1Items->addButton(item, i);
        items->addWidget(item);
    }
    RadioGroup1Items->button(1)->setChecked(true);
}

void TForm4::BuildButtons() {
    Button1 = PlaceButton(this, "Button1", QT_TR_NOOP("Ok"), 0);
    Button2 = PlaceButton(this, "Button2", QT_TR_NOOP("Отмена"), 32);
    Button3 = PlaceButton(this, "Button3", QT_TR_NOOP("Все по умолчанию"), 184);
}

void TForm4::ConnectHandlers() {
    // toggled rather than clicked: a state set from code raises the handler as a click
    // on the control would, and the handler writes the shown value back.
    connect(CheckBox1, &QCheckBox::toggled, this, Handler(this, &TForm4::CheckBox1Click));
    // Moving the choice from one radio button to the other toggles both. Only the one that went on
    // may write, hence the test of On; the depth buttons below follow the same rule.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool On) {
        if (On) RunHandler([this] { RadioButton1Click(); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool On) {
        if (On) RunHandler([this] { RadioButton2Click(); });
    });
    connect(CheckBox2, &QCheckBox::toggled, this, Handler(this, &TForm4::CheckBox2Click));
    connect(SpinEdit1, &TIntSpinEdit::Change, this, Handler(this, &TForm4::SpinEdit1Change));
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool On) {
        if (On) RunHandler([this] { RadioGroup1Click(); });
    });
    connect(Button1, &QPushButton::clicked, this, Handler(this, &TForm4::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Handler(this, &TForm4::Button2Click));
    connect(Button3, &QPushButton::clicked, this, Handler(this, &TForm4::Button3Click));
}

// Changes only what the swatch shows; storing the colour in EditedSettings is left to the caller.
void TForm4::SetPanelColor(TColor Color) {
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, ToQColor(Color));
    Panel1->setPalette(palette);
}

// ---- window events ----

void TForm4::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Running FormShow then would throw away the edits made so far.
    if (!Event->spontaneous()) FormShow();
}

// SaveSettings may raise here; the application object reports it, after the dialog
// has gone.
void TForm4::hideEvent(QHideEvent* Event) {
    QDialog::hideEvent(Event);
    if (!Event->spontaneous()) FormHide();
}

// QDialog's own handler would reject on Escape and press a default button on Enter, so these keys
// must not reach it.
void TForm4::keyPressEvent(QKeyEvent* Event) {
    switch (Event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Event->accept();  // neither closes the dialog
            return;
        default:
            QDialog::keyPressEvent(Event);
    }
}

bool TForm4::eventFilter(QObject* Watched, QEvent* Event) {
    // Event filters run before Qt drops mouse input for a disabled widget, so isEnabled has to be
    // tested here. A release outside the swatch is not a click, which lets the user drag off to
    // change their mind.
    if (Watched == Panel1 && Event->type() == QEvent::MouseButtonRelease && Panel1->isEnabled()) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton && Panel1->rect().contains(mouse->position().toPoint())) {
            Panel1Click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- handlers ----

void TForm4::FormShow() {
    // Starting from the options in force drops whatever a cancelled session left in the working
    // copy.
    EditedSettings = CurrentSettings;
    PageControl1->setCurrentWidget(TabSheet1);
    UpDateOptionsForm();
}

void TForm4::FormHide() {
    SaveSettings();
}

// Each step may raise the control's own handler, which writes the shown value back;
// the nested run from CheckBox1Click finds CheckBox1 already set and so ends there.
void TForm4::UpDateOptionsForm() {
    CheckBox1->setChecked(EditedSettings.Transparent != 0);

    // A transparent GIF has no background colour to choose.
    const bool chooseColour = EditedSettings.Transparent == 0;
    RadioButton1->setEnabled(chooseColour);
    RadioButton2->setEnabled(chooseColour);
    Panel1->setEnabled(chooseColour);

    (EditedSettings.CustomBackground == 0 ? RadioButton1 : RadioButton2)->setChecked(true);
    SetPanelColor(EditedSettings.BackgroundColor);
    CheckBox2->setChecked(EditedSettings.Loop != 0);
    SpinEdit1->SetValue(EditedSettings.FramesPerSecond);

    // If the matching button is not yet checked, checking it runs RadioGroup1Click, which stores
    // this depth in EditedSettings. With no match the selection stays as it was.
    const TPixelFormat depth = EffectivePixelFormat(EditedSettings);
    for (int i = 0; i < int(std::size(DepthItems)); ++i)
        if (DepthItems[i].Code == depth) RadioGroup1Items->button(i)->setChecked(true);
}

void TForm4::CheckBox1Click() {
    EditedSettings.Transparent = CheckBox1->isChecked() ? 1 : 0;
    // The refresh enables or disables the background controls. CustomBackground and
    // BackgroundColor are kept, so the earlier choice is back when transparency is switched off.
    UpDateOptionsForm();
}

void TForm4::RadioButton1Click() {
    // BackgroundColor stays, so returning to the other button brings the same colour back.
    EditedSettings.CustomBackground = 0;
}

void TForm4::RadioButton2Click() {
    EditedSettings.CustomBackground = 1;
}

void TForm4::Panel1Click() {
    ColorDialog1->setCurrentColor(ToQColor(FColorDialog1Color));
    // Cancelling the picker leaves the swatch, the stored colour and the radio buttons untouched.
    if (ColorDialog1->exec() != QDialog::Accepted) return;
    FColorDialog1Color = FromQColor(ColorDialog1->selectedColor());
    SetPanelColor(FColorDialog1Color);
    EditedSettings.BackgroundColor = FColorDialog1Color;
    // Picking a colour also selects the custom background: the toggle runs RadioButton2Click,
    // which sets CustomBackground to 1. If the button was already on, no signal comes and none is
    // needed.
    RadioButton2->setChecked(true);
}

void TForm4::CheckBox2Click() {
    EditedSettings.Loop = CheckBox2->isChecked() ? 1 : 0;
}

void TForm4::SpinEdit1Change() {
    EditedSettings.FramesPerSecond = SpinEdit1->Value();
}

void TForm4::RadioGroup1Click() {
    const int item = RadioGroup1Items->checkedId();
    // checkedId is -1 when no button is checked, which must not index DepthItems.
    if (item >= 0) EditedSettings.BitmapPixelFormat = DepthItems[item].Code;
}

void TForm4::Button1Click() {
    // Must come before accept, which hides the dialog and so runs SaveSettings through hideEvent;
    // in the other order the old options would be saved.
    CurrentSettings = EditedSettings;
    accept();
}

void TForm4::Button2Click() {
    // CurrentSettings is left alone, so the save on hiding writes the options that were already in
    // force.
    reject();
}

void TForm4::Button3Click() {
    // Resets the working copy only: the defaults take force on Ok, and Cancel still discards them.
    EditedSettings = DefaultSettings;
    UpDateOptionsForm();
}

}  // namespace kadrograf
