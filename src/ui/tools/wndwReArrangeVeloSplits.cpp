/*
 * Lists the velocity splits of one group or of all groups and lets two sliders enter new low and
 * high values for the selected row. The table's cells are the working state: rows come from
 * VeloSplits::buildRows, the sliders write only the "new" cells, and OK reads the table back,
 * checks it and hands it to VeloSplits::applyRows. An empty "new" cell means that the old value
 * stays. WerteWirdGewechselt separates slider changes made by loading a row from those made by the
 * user, and rebuilding the list discards what was entered.
 */
#include "ui/tools/wndwReArrangeVeloSplits.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include <cmath>

namespace {

// The design size, which is also the minimum size. resizeEvent measures growth against it, so the
// rectangles in _CreateControls0 and in resizeEvent must both fit these numbers.
constexpr int kWidth = 734;
constexpr int kHeight = 449;

const char kHintShownGroup[] =
    "Double-click a velocity split to redefine the low and high values of the samples in the current group.";
const char kHintAllGroups[] =
    "Double-click a Velocity split to redefine the low and high values for all samples, including the group parameters.";

// Cells that hold numbers sort as numbers, so that 9 comes before 10.
class SplitItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by the list's sort for the column being sorted. Two numbers compare by value, two
    // texts as text; the mixed case needs its own rule so that the order stays consistent.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item that is not in a list has no sort column, so the first column is used.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        bool a = false, b = false;
        const qint64 x = text(column).toLongLong(&a);
        const qint64 y = other.text(column).toLongLong(&b);
        if (a && b)
            return x < y;
        if (a != b)
            return a; // numbers before empty cells
        return text(column) < other.text(column);
    }
};

// The number a cell holds; an empty or odd text reads as 0.
double numberIn(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int sliderValueOf(const QString& text)
{
    // Converting a double that does not fit into an int is undefined in C++, so the value is
    // limited first. The fraction is cut off, 12.7 giving 12, and the slider then applies its own
    // range of 0 to 127.
    return int(std::clamp(std::trunc(numberIn(text)), -1e9, 1e9));
}

} // namespace

wndwReArrangeVeloSplits::wndwReArrangeVeloSplits(Instrument& ins, Owner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      m_ins(ins), m_owner(std::move(owner)), m_group(ins.SelectedGroup)
{
    // m_group has been set to the group selected at this moment, and OK later compares it with the
    // current selection. Event_Open comes last because it fills the list and touches the sliders.
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwReArrangeVeloSplits::Layout()
{
    setObjectName(QStringLiteral("wndwReArrangeVeloSplits"));
    setWindowTitle(QStringLiteral("Rearrange velocity splits"));
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);
    // The window is still hidden, so Qt delivers the resize event only when it is shown. By then
    // the controls that resizeEvent moves exist.
    resize(kWidth, kHeight);
}

void wndwReArrangeVeloSplits::CreateControls()
{
    _CreateControls0();
}

void wndwReArrangeVeloSplits::_CreateControls0()
{
    ListBox1 = new QTreeWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setColumnCount(5);
    ListBox1->setHeaderLabels({QStringLiteral("low  velocity (old)"), QStringLiteral("low velocity (new)"),
                               QStringLiteral("high velocity (low)"), QStringLiteral("high velocity (new)"),
                               QStringLiteral("zone/group")});
    ListBox1->setRootIsDecorated(false);
    ListBox1->setItemsExpandable(false);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->header()->setSectionsMovable(false);
    ListBox1->header()->setSectionResizeMode(QHeaderView::Stretch);
    ListBox1->header()->setSectionsClickable(true);
    ToolWindow::setFont(ListBox1, 12, true);
    ListBox1->setGeometry(20, 42, 694, 290);
    connect(ListBox1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!ListBox1_SortColumn(ListBox1, column)) {
            // The list's own sort: a second click on the same heading turns the order round.
            const bool again = ListBox1->header()->sortIndicatorSection() == column &&
                               ListBox1->header()->isSortIndicatorShown();
            const Qt::SortOrder order = again && ListBox1->header()->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
            ListBox1->header()->setSortIndicatorShown(true);
            ListBox1->header()->setSortIndicator(column, order);
            // Sorts once, on the click. Automatic sorting is not switched on here, so a row does
            // not jump to another place while a slider is changing its cells.
            ListBox1->sortItems(column, order);
        }
    });
    // Pressing a row loads its values into the sliders, while the selection signal connected below
    // only locks or unlocks them.
    connect(ListBox1, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int column) {
        ListBox1_CellClick(ListBox1, ListBox1->indexOfTopLevelItem(item), column, 0, 0);
    });
    connect(ListBox1, &QTreeWidget::itemDoubleClicked, this, [this] { ListBox1_DoubleClick(ListBox1); });
    connect(ListBox1, &QTreeWidget::itemSelectionChanged, this, [this] { ListBox1_Change(ListBox1); });

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    ToolWindow::setFont(PushButton1, 12, true);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(605, 407, 109, 22);
    connect(PushButton1, &QPushButton::clicked, this, [this] { App::runGuarded([this] { PushButton1_Action(PushButton1); }); });

    // Both sliders start locked, since there is no row to write to until one is selected. The
    // value is set before the signal is connected, so creating a slider does not reach
    // sliderMoved.
    const auto makeSlider = [this](const char* name, int value, int top) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 127);
        s->setValue(value);
        s->setSingleStep(1);
        s->setPageStep(20);
        s->setTracking(true);
        s->setTickPosition(QSlider::NoTicks);
        s->setEnabled(false);
        ToolWindow::setFont(s, 12);
        s->setGeometry(20, top, 694, 22);
        return s;
    };
    SliderLow = makeSlider("SliderLow", 0, 344);
    connect(SliderLow, &QSlider::valueChanged, this, [this] { SliderLow_ValueChanged(SliderLow); });
    SliderHigh = makeSlider("SliderHigh", 127, 372);
    connect(SliderHigh, &QSlider::valueChanged, this, [this] { SliderHigh_ValueChanged(SliderHigh); });

    PushButton2 = ToolWindow::pushButton(this, "PushButton2", "Cancel", {484, 407, 109, 22});
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    chkbxAllGroups = ToolWindow::checkBox(this, "chkbxAllGroups",
                                          "Show and edit all groups / all samples (including group parameters)",
                                          {20, 408, 452, 20});
    // Uses clicked, so only the user's action rebuilds the list, not a change of the box made by
    // code.
    connect(chkbxAllGroups, &QCheckBox::clicked, this, [this] { chkbxAllGroups_Action(chkbxAllGroups); });

    StaticText1 = new QLabel(QString::fromLatin1(kHintShownGroup), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ToolWindow::setFont(StaticText1, 12);
    StaticText1->setGeometry(20, 14, 694, 17);

    ToolWindow::chainTabOrder({ListBox1, PushButton1, SliderLow, SliderHigh, PushButton2, chkbxAllGroups});
}

void wndwReArrangeVeloSplits::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The growth over the design size, never negative because of the minimum size. At 834 by 549
    // both are 100: the list becomes 794 by 390, the sliders get wider and move down, and OK moves
    // to (705, 507).
    const int dx = width() - kWidth, dy = height() - kHeight;
    ListBox1->setGeometry(20, 42, 694 + dx, 290 + dy);
    PushButton1->setGeometry(605 + dx, 407 + dy, 109, 22);
    SliderLow->setGeometry(20, 344 + dy, 694 + dx, 22);
    SliderHigh->setGeometry(20, 372 + dy, 694 + dx, 22);
    PushButton2->setGeometry(484 + dx, 407 + dy, 109, 22);
    chkbxAllGroups->setGeometry(20, 408 + dy, 452, 20);
}

// ---- the list ----

QString wndwReArrangeVeloSplits::cell(int row, int column) const
{
    // A row of -1 or one past the end reads as empty text, so callers can pass selectedRow()
    // without testing it first. setCell likewise ignores such a row.
    const QTreeWidgetItem* item = row >= 0 ? ListBox1->topLevelItem(row) : nullptr;
    return item ? item->text(column) : QString();
}

void wndwReArrangeVeloSplits::setCell(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = row >= 0 ? ListBox1->topLevelItem(row) : nullptr)
        item->setText(column, text);
}

int wndwReArrangeVeloSplits::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListBox1->selectedItems();
    // The list allows a single selection, so the first entry is the only one; -1 means that no row
    // is selected.
    return selected.isEmpty() ? -1 : ListBox1->indexOfTopLevelItem(selected.first());
}

void wndwReArrangeVeloSplits::NeueZeile(qint64 low, qint64 high, const QString& kind)
{
    // Creating the item with the list as its parent appends it and gives the list ownership. The
    // two "new" cells stay empty, which tableRows reads as no change.
    auto* item = new SplitItem(ListBox1);
    item->setText(OldLow, QString::number(low));
    item->setText(OldHigh, QString::number(high));
    item->setText(Kind, kind);
}

void wndwReArrangeVeloSplits::ListeErstellen()
{
    // Deletes the items together with any new values entered in them, so every caller of this
    // method gives up unsaved edits.
    ListBox1->clear();
    // buildRows lists each pair of a kind once.
    for (const VeloSplitRow& r : VeloSplits::buildRows(m_ins, m_group, chkbxAllGroups->isChecked()))
        NeueZeile(r.oldLow, r.oldHigh, r.kind);
    // The fresh list has no selected row, so this locks the sliders until one is picked.
    ListBox1_Change(ListBox1);
}

std::vector<VeloSplitRow> wndwReArrangeVeloSplits::tableRows() const
{
    // Turns a cell into a number, with a separate result for an empty one. The "new" cells use -1
    // for that, which lies outside the sliders' 0 to 127 and so cannot be mistaken for a chosen
    // velocity. A text that is not a whole number is cut, "12.7" giving 12, or read as 0.
    const auto value = [](const QString& text, qint64 empty) {
        if (text.isEmpty())
            return empty;
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        return ok ? v : qint64(std::trunc(numberIn(text)));
    };
    std::vector<VeloSplitRow> rows;
    for (int r = 0; r < ListBox1->topLevelItemCount(); ++r) {
        VeloSplitRow row;
        row.oldLow = value(cell(r, OldLow), 0);
        row.newLow = value(cell(r, NewLow), -1);
        row.oldHigh = value(cell(r, OldHigh), 0);
        row.newHigh = value(cell(r, NewHigh), -1);
        row.kind = cell(r, Kind);
        rows.push_back(row);
    }
    return rows;
}

bool wndwReArrangeVeloSplits::ListBox1_SortColumn(QTreeWidget*, int)
{
    // False tells the header's click handler to sort the list itself; returning true would
    // suppress that sort.
    return false;
}

bool wndwReArrangeVeloSplits::ListBox1_CellClick(QTreeWidget*, int row, int, int, int)
{
    if (row < 0 || row >= ListBox1->topLevelItemCount())
        return false;
    // While this is set, sliderMoved ignores both sliders. Without it, merely loading a row would
    // write values into the selected row's cells.
    WerteWirdGewechselt = true;
    // A value already entered takes precedence over the old one. A row 0-63 with a new high of 80
    // loads the sliders with 0 and 80.
    const QString high = cell(row, NewHigh).isEmpty() ? cell(row, OldHigh) : cell(row, NewHigh);
    const QString low = cell(row, NewLow).isEmpty() ? cell(row, OldLow) : cell(row, NewLow);
    SliderHigh->setValue(sliderValueOf(high));
    SliderLow->setValue(sliderValueOf(low));
    WerteWirdGewechselt = false;
    return false;
}

void wndwReArrangeVeloSplits::ListBox1_DoubleClick(QTreeWidget*)
{
}

void wndwReArrangeVeloSplits::ListBox1_Change(QTreeWidget*)
{
    // Locks the sliders while there is no row to write to; sliderMoved tests for the same
    // condition itself.
    const bool chosen = selectedRow() >= 0;
    SliderLow->setEnabled(chosen);
    SliderHigh->setEnabled(chosen);
}

// ---- the sliders ----

void wndwReArrangeVeloSplits::sliderMoved(QSlider* slider, int ownNew, int ownOld, int otherNew, int otherOld,
                                          bool lowSlider)
{
    // Serves both sliders: the "own" columns belong to the slider that moved, the "other" ones to
    // the opposite end of the range. Changes made while a row is being loaded, or with no row
    // selected, write nothing.
    if (WerteWirdGewechselt || selectedRow() < 0)
        return;
    setCell(selectedRow(), ownNew, QString::number(slider->value()));
    // A slider back on the old value empties the cell, so the row counts as unchanged at that end.
    // The return also leaves out the bound check below.
    if (cell(selectedRow(), ownNew).compare(cell(selectedRow(), ownOld), Qt::CaseInsensitive) == 0) {
        setCell(selectedRow(), ownNew, QString());
        return;
    }
    // The limit is the value the other end will end up with: its new value if there is one,
    // otherwise its old one.
    const int boundColumn = cell(selectedRow(), otherNew).isEmpty() ? otherOld : otherNew;
    const double bound = numberIn(cell(selectedRow(), boundColumn));
    const double value = numberIn(cell(selectedRow(), ownNew));
    // Equal values are allowed, so a split may be a single velocity. For a row 40-80, moving the
    // low slider to 90 finds the bound 80 below it, and both slider and cell go back to 80.
    if (!(lowSlider ? bound < value : bound > value))
        return;
    // Pulled back onto the row's other bound; the nested change this raises
    // writes the same bound, which the copy below makes sure of.
    slider->setValue(sliderValueOf(cell(selectedRow(), boundColumn)));
    setCell(selectedRow(), ownNew, cell(selectedRow(), boundColumn));
}

void wndwReArrangeVeloSplits::SliderLow_ValueChanged(QSlider* slider)
{
    sliderMoved(slider, NewLow, OldLow, NewHigh, OldHigh, true);
}

void wndwReArrangeVeloSplits::SliderHigh_ValueChanged(QSlider* slider)
{
    sliderMoved(slider, NewHigh, OldHigh, NewLow, OldLow, false);
}

// ---- buttons, box, opening ----

void wndwReArrangeVeloSplits::PushButton1_Action(QPushButton*)
{
    Host& host = m_ins.host();
    // With all groups shown, the list does not hang on the selected group, so the comparison
    // matters only for a single group. The window stays open after the rebuild, and OK can be
    // pressed again for the new list.
    if (m_ins.SelectedGroup != m_group && !chkbxAllGroups->isChecked()) {
        // The table belongs to the group shown when the window opened.
        host.showMessage(QStringLiteral("The group shown in the main window changed while this window was open."),
                         QStringLiteral("The list is built again for the group shown now; nothing was changed."));
        m_group = m_ins.SelectedGroup;
        ListeErstellen();
        return;
    }
    const std::vector<VeloSplitRow> rows = tableRows();
    // The sliders' own limit does not cover every path. Take a row 40-80 changed to 20-30: moving
    // the low slider back to 40 empties its cell without a bound check, leaving 40 above 30. The
    // whole table is therefore checked before anything is applied.
    const qint64 inverted = VeloSplits::firstInvertedRow(rows);
    if (inverted >= 0) {
        // tableRows reads the list from top to bottom as it is currently sorted, so the index plus
        // one is the row number the user sees.
        const VeloSplitRow& r = rows[size_t(inverted)];
        host.showMessage(QStringLiteral("Row %1 (%2 %3-%4) would get a low velocity of %5 above its high velocity of %6.")
                             .arg(inverted + 1)
                             .arg(r.kind)
                             .arg(r.oldLow)
                             .arg(r.oldHigh)
                             .arg(r.resultLow())
                             .arg(r.resultHigh()),
                         QStringLiteral("Move the sliders so that the low velocity is not above the high one. "
                                        "Nothing was changed."));
        return;
    }
    // From here on the instrument changes. The two host calls come afterwards so that they work on
    // the new values.
    VeloSplits::applyRows(m_ins, rows, m_group, chkbxAllGroups->isChecked());
    host.CheckGroupsUndPasseFelderAn();
    host.RefreshZoneImage();
    close();
}

void wndwReArrangeVeloSplits::PushButton2_Action(QPushButton*)
{
    // Nothing has to be undone, since the entered values exist only in the table's cells.
    close();
}

void wndwReArrangeVeloSplits::chkbxAllGroups_Action(QCheckBox* box)
{
    StaticText1->setText(QString::fromLatin1(box->isChecked() ? kHintAllGroups : kHintShownGroup));
    // The other mode lists different rows, so the table is built anew and values entered before
    // the click are lost.
    ListeErstellen();
}

void wndwReArrangeVeloSplits::Event_Open()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    ListeErstellen();
}
