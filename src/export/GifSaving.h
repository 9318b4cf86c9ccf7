// TForm4, the modal dialog "Параметры сохранения": edits a working copy of the save
// options (EditedSettings), puts it in force on Ok, and writes the options in force to
// settings.dat whenever it hides.
#pragma once

#include <QDialog>

#include "export/ExportSettings.h"

class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kadrograf {

class TIntSpinEdit;

class TForm4 : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(QWidget* Parent = nullptr);

    // Controls; each one's objectName is its member name.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label1 = nullptr;
    TIntSpinEdit* SpinEdit1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr;  // the five depth buttons, ids 0 to 4
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QColorDialog* ColorDialog1 = nullptr;

    // Handlers
    void FormShow();
    void FormHide();
    void UpDateOptionsForm();
    void CheckBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void Panel1Click();
    void CheckBox2Click();
    void SpinEdit1Change();
    void RadioGroup1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildGifPage();
    void BuildBmpPage();
    void BuildButtons();
    void ConnectHandlers();
    void SetPanelColor(TColor Color);

    // The colour ColorDialog1 returned last; it opens on it.
    TColor FColorDialog1Color = clLime;
};

// Created hidden at start-up by the program block; lives until the program ends.
extern TForm4* Form4;

}  // namespace kadrograf
