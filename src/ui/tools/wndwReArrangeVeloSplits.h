#pragma once

#include "model/VeloSplits.h"

#include <QDialog>

#include <functional>
#include <vector>

class Instrument;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTreeWidget;

// "Rearrange velocity splits": one row per distinct velocity pair of the
// zones of the shown group (or of all zones and the groups), whose new low
// and high the two sliders set; OK remaps the instrument by the table.
class wndwReArrangeVeloSplits : public QDialog {
    Q_OBJECT
public:
    struct Owner {
        std::function<void()> stopPreview;
    };

    wndwReArrangeVeloSplits(Instrument& ins, Owner owner, QWidget* parent = nullptr);

    // Columns of ListBox1.
    enum Column { OldLow, NewLow, OldHigh, NewHigh, Kind };

    QTreeWidget* ListBox1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QSlider* SliderLow = nullptr;
    QSlider* SliderHigh = nullptr;
    QPushButton* PushButton2 = nullptr;
    QCheckBox* chkbxAllGroups = nullptr;
    QLabel* StaticText1 = nullptr;

    // ---- handlers ----
    // False: the list sorts itself by the column.
    bool ListBox1_SortColumn(QTreeWidget* list, int column);
    // Loads the sliders from the clicked row, leaving every cell as it is.
    bool ListBox1_CellClick(QTreeWidget* list, int row, int column, int x, int y);
    void ListBox1_DoubleClick(QTreeWidget* list);
    void ListBox1_Change(QTreeWidget* list);
    void PushButton1_Action(QPushButton* button);
    void SliderLow_ValueChanged(QSlider* slider);
    void SliderHigh_ValueChanged(QSlider* slider);
    void PushButton2_Action(QPushButton* button);
    void chkbxAllGroups_Action(QCheckBox* box);
    void Event_Open();

    // The rows as the list holds them now, in its order.
    std::vector<VeloSplitRow> tableRows() const;
    QString cell(int row, int column) const;
    int selectedRow() const;

protected:
    void NeueZeile(qint64 low, qint64 high, const QString& kind);
    void ListeErstellen();

    // Set while a click loads the sliders, so that their handlers leave the list alone.
    bool WerteWirdGewechselt = false;

    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void setCell(int row, int column, const QString& text);
    void sliderMoved(QSlider* slider, int ownNew, int ownOld, int otherNew, int otherOld, bool lowSlider);

    Instrument& m_ins;
    Owner m_owner;
    qint64 m_group; // the group shown when the window opened
};
