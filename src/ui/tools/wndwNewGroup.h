#pragma once

#include "model/GroupOperations.h"

#include <QDialog>

#include <functional>

class Instrument;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "New group": adds an empty group under a typed name and velocity range,
// or duplicates the group chosen in its list with all of its zones. It lists
// the groups as they are when it opens and duplicates only while they still
// are; the instrument redisplays through its host.
class wndwNewGroup : public QDialog {
    Q_OBJECT
public:
    struct Owner {
        // Stops a sample preview that is playing.
        std::function<void()> stopPreview;
    };

    wndwNewGroup(Instrument& instrument, Owner owner, QWidget* parent = nullptr);

    QLabel* StaticText1 = nullptr;
    QLineEdit* edtfld_Group_Name = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* edtfld_Group_VeloLow = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* edtfld_Group_VeloHigh = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* btn_Create = nullptr;
    QFrame* Separator2 = nullptr;
    // Name, VeloLo, VeloHi, Trigger by, and the hidden group index.
    QTreeWidget* lstbox_Groups = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* duplbtn = nullptr;

    void btn_Create_Action(QPushButton* button);
    void lstbox_Groups_Change(QTreeWidget* list);
    void PushButton1_Action(QPushButton* button);
    void duplbtn_Action(QPushButton* button);
    void Event_Open();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void placeControls();
    void shareColumns();

    Instrument& m_instrument;
    Owner m_owner;
    GroupListSnapshot m_listed; // the groups the list shows
};
