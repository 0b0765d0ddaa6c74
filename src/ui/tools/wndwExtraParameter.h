#pragma once

#include "model/ExtendedParamsEdit.h"

#include <QDialog>

class Instrument;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Edit extended parameters": the extra opcode texts of the active zone, the
// shown group and the instrument as free text, with a list of opcode
// templates that the two ">>>" buttons append to the zone or group text.
// "OK!" stores the texts, "Cancel", Escape and the close box drop them.
class wndwExtraParameter : public QDialog {
    Q_OBJECT
public:
    explicit wndwExtraParameter(Instrument& instrument, QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPlainTextEdit* EditField1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPlainTextEdit* EditField2 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPlainTextEdit* EditField3 = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* btnOKExtraParam = nullptr;
    QPushButton* btnESC = nullptr;

    // A text area's text with its line breaks as CR LF, and back.
    static QString areaText(const QPlainTextEdit* area);
    static void setAreaText(QPlainTextEdit* area, const QString& text);

    // Records what the edit acts on: the shown group, its selected zones and
    // the zone text as now shown. The opener calls it once the fields are
    // filled; OK acts on this, not on whatever is selected by then.
    void rememberTarget();

    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void btnOKExtraParam_Action(QPushButton* button);
    void btnESC_Action(QPushButton* button);
    void Event_Open();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void appendSelectedTemplate(QPlainTextEdit* area);

    Instrument& m_ins;
    ExtendedParamsEdit::Target m_target;
};
