#pragma once

#include "model/MoveZones.h"

#include <QDialog>

class Instrument;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Move zones to new group": the zones of the shown group (or of all groups)
// that match a text in the sample name, a list of root keys or a velocity
// move into a new group. The label counts the matches after every change of
// the criterion; OK moves exactly those zones. The window keeps no copy of
// the instrument: each count reads it anew.
class wndwMoveSampleToNewGroup : public QDialog {
    Q_OBJECT
public:
    explicit wndwMoveSampleToNewGroup(Instrument& instrument, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* rdbtn_MoveOnlySamplesWithText = nullptr;
    QLineEdit* txtFieldTextInFileName = nullptr;
    QRadioButton* rdbtn_MoveOnlyWithNotes = nullptr;
    QLineEdit* txtFieldRootKey = nullptr;
    QToolButton* BevelButton1 = nullptr; // "Drums: Move hi-hats"
    QToolButton* BevelButton2 = nullptr; // "Stereo: -L"
    QToolButton* BevelButton3 = nullptr; // "Stereo: -R"
    QRadioButton* rdbtn_MoveOnlyWithVelocity = nullptr;
    QLineEdit* txtFieldVelocityZone = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblErgebnis = nullptr;
    QCheckBox* chkBoxAllGroups = nullptr;

    void rdbtn_MoveOnlySamplesWithText_Action(QRadioButton* button);
    void txtFieldTextInFileName_TextChange(QLineEdit* field);
    void rdbtn_MoveOnlyWithNotes_Action(QRadioButton* button);
    void txtFieldRootKey_TextChange(QLineEdit* field);
    void BevelButton1_Action(QToolButton* button);
    void BevelButton2_Action(QToolButton* button);
    void BevelButton3_Action(QToolButton* button);
    void rdbtn_MoveOnlyWithVelocity_Action(QRadioButton* button);
    void txtFieldVelocityZone_TextChange(QLineEdit* field);
    void btnOK_Action(QPushButton* button);
    void btnCancel_Action(QPushButton* button);
    void chkBoxAllGroups_Action(QCheckBox* box);
    void Event_Open();

    // The criterion the controls set now.
    MoveCriterion criterion() const;
    qint64 WievieleZonenSindBetroffen() const;

protected:
    // Enables the chosen criterion's field and gives it the focus, then recounts.
    void AktualisiereOberflaecheDesFensters();
    void AktualisiereDieAnzahl();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void setStereoPreset(const QString& text);

    Instrument& m_instrument;
};
