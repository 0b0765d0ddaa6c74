/*
 * Asks what becomes of a group's zones, then either moves them and deletes the group or deletes
 * both. Opening fills the popup from the instrument and takes a snapshot of the groups. The two
 * buttons that change the instrument first compare that snapshot with it through groupsAsListed,
 * then act on the snapshot's shown group, whatever group is shown by then. Event_Open has to come
 * last in the constructor because it fills a popup that CreateControls makes.
 */
#include "ui/tools/wndwDeleteGroup.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 113;

const char kGroupsChanged[] =
    "The groups have changed since this window was opened. No group was deleted.";

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect place, bool bold = false)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Return presses the default button wherever the focus is.
    b->setAutoDefault(false);
    ToolWindow::setFont(b, 12, bold);
    b->setGeometry(place);
    return b;
}

} // namespace

wndwDeleteGroup::wndwDeleteGroup(Instrument& instrument, Owner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_instrument(instrument), m_owner(std::move(owner))
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwDeleteGroup::Layout()
{
    setObjectName(QStringLiteral("wndwDeleteGroup"));
    setWindowTitle(QStringLiteral("Please select a new group..."));
    setFixedSize(kWidth, kHeight);
}

void wndwDeleteGroup::CreateControls()
{
    _CreateControls0();
}

void wndwDeleteGroup::_CreateControls0()
{
    StaticText1 = new QLabel(QStringLiteral("Please select a group for the remaining samples:"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    ToolWindow::setFont(StaticText1, 12);
    StaticText1->setGeometry(20, 14, 480, 20);

    PopupMenu1 = new QComboBox(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ToolWindow::setFont(PopupMenu1, 12);
    PopupMenu1->setGeometry(20, 37, 480, 20);

    PushButton1 = button(this, "PushButton1", "Move Samples to selected group...", {254, 69, 246, 22}, true);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    PushButton2 = button(this, "PushButton2", "Cancel", {20, 69, 69, 22});
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

    PushButton3 = button(this, "PushButton3", "Delete Samples", {94, 69, 156, 22});
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });

    setTabOrder(PopupMenu1, PushButton1);
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PushButton3);
}

void wndwDeleteGroup::Event_Open()
{
    // Calling an empty std::function throws, so the test lets an owner leave this callback unset.
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    PopupMenu1->clear();
    // Rows follow the order of mapGroups without gaps, which is what lets PushButton1_Action pass
    // a row number on as the target group's index.
    for (const mp_Groups& g : m_instrument.mapGroups)
        PopupMenu1->addItem(g.Name);
    // Taken straight after the popup is filled, so the rows and the snapshot describe the same
    // groups.
    m_listed = GroupListSnapshot::of(m_instrument);
    // Needs both earlier steps: the snapshot supplies the shown group and the filled popup the row
    // count.
    PopupMenu1->setCurrentIndex(
        static_cast<int>(DeleteGroupPreselectedRow(m_listed.shownGroup, PopupMenu1->count())));
}

// On a mismatch this has already told the user and closed the dialog, so a caller only has to
// return. Going on would be wrong because a listed row number could by now mean another group.
bool wndwDeleteGroup::groupsAsListed()
{
    if (m_listed.stillMatches(m_instrument))
        return true;
    m_instrument.host().showMessage(QString::fromLatin1(kGroupsChanged));
    close();
    return false;
}

void wndwDeleteGroup::PushButton1_Action(QPushButton*)
{
    if (!groupsAsListed())
        return;
    // With group 2 shown at the opening, row 0 moves its zones to group 0 and deletes group 2,
    // while row 2 only closes the dialog.
    const qint64 target = PopupMenu1->currentIndex();
    // Choosing the group being deleted keeps it with its zones.
    if (target != m_listed.shownGroup)
        App::runGuarded([&] { MoveZonesAndDeleteGroup(m_instrument, m_listed.shownGroup, target); });
    close();
}

void wndwDeleteGroup::PushButton2_Action(QPushButton*)
{
    close();
}

void wndwDeleteGroup::PushButton3_Action(QPushButton*)
{
    if (!groupsAsListed())
        return;
    // The popup's choice plays no part here; the zones go with the group.
    App::runGuarded([this] { DeleteGroupWithZones(m_instrument, m_listed.shownGroup); });
    close();
}
