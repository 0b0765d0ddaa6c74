#pragma once

#include "model/GroupOperations.h"

#include <QDialog>

#include <functional>

class Instrument;
class QComboBox;
class QLabel;
class QPushButton;

// "Please select a new group...": what becomes of the zones of the shown
// group being deleted. They move into the group chosen in the popup, go with
// the group, or stay (Cancel). The dialog deletes the group that was shown
// when it opened, and nothing while the groups differ from what it listed.
class wndwDeleteGroup : public QDialog {
    Q_OBJECT
public:
    struct Owner {
        // Stops a sample preview that is playing.
        std::function<void()> stopPreview;
    };

    wndwDeleteGroup(Instrument& instrument, Owner owner, QWidget* parent = nullptr);

    QLabel* StaticText1 = nullptr;
    QComboBox* PopupMenu1 = nullptr; // one row per group, row = group index
    QPushButton* PushButton1 = nullptr; // "Move Samples to selected group..."
    QPushButton* PushButton2 = nullptr; // "Cancel"
    QPushButton* PushButton3 = nullptr; // "Delete Samples"

    // The group being deleted: the shown group at the opening.
    qint64 groupToDelete() const { return m_listed.shownGroup; }

    void PushButton1_Action(QPushButton* button);
    void PushButton2_Action(QPushButton* button);
    void PushButton3_Action(QPushButton* button);
    void Event_Open();

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    // Says so and closes when the groups are no longer those listed.
    bool groupsAsListed();

    Instrument& m_instrument;
    Owner m_owner;
    GroupListSnapshot m_listed;
};
