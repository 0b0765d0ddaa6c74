/*
 * Builds a small fixed-size dialog that copies chosen values from WAV headers into zones of the
 * instrument. The constructor sets up the frame, creates the controls and then lets Event_Open
 * bring them in line with the preferences and the current selection. Either update button turns
 * the check boxes into a HeaderReadChoice, runs the matching model function, has the host refresh,
 * reports the files that failed and closes. The group is taken at construction, so a later change
 * of the shown group does not move the target.
 */
#include "ui/tools/wndwReadFileHeader.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "model/WavHeaderUpdate.h"
#include "settings/Preferences.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {
constexpr int kWidth = 547;
constexpr int kHeight = 156;
} // namespace

wndwReadFileHeader::wndwReadFileHeader(Instrument& ins, const Preferences& prefs, Owner owner, QWidget* parent)
    : QDialog(parent), m_ins(ins), m_prefs(prefs), m_owner(std::move(owner)), m_group(ins.SelectedGroup)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    // Has to come last: it writes to chkbTune and btncurrentzone, which are null until
    // CreateControls has run.
    Event_Open();
}

void wndwReadFileHeader::Layout()
{
    setObjectName(QStringLiteral("wndwReadFileHeader"));
    setWindowTitle(QStringLiteral("Read start/end/loop/tune from wav header"));
    ToolWindow::fixedDialogFrame(this, kWidth, kHeight);
}

void wndwReadFileHeader::CreateControls()
{
    _CreateControls0();
}

void wndwReadFileHeader::_CreateControls0()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Read / update from wav header"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ToolWindow::setFont(GroupBox1, 12);
    GroupBox1->setGeometry(20, 14, 507, 84);

    const auto box = [this](const char* name, const char* caption, QRect place, bool ticked) {
        return ToolWindow::checkBox(GroupBox1, name, caption, place, ticked);
    };
    chkbRootKey = box("chkbRootKey", "Root key (smpl)", {36, 35, 143, 20}, false);
    chkbTune = box("chkbTune", "FineTune (inst)", {36, 62, 143, 20}, false);
    chkbSampleEnd = box("chkbSampleEnd", "Sample end", {192, 62, 135, 20}, true);
    chkbLoopStart = box("chkbLoopStart", "Loop start", {371, 35, 110, 20}, true);
    chkbLoopEnd = box("chkbLoopEnd", "Loop end", {371, 62, 110, 20}, true);
    chkbSampleStart = box("chkbSampleStart", "Set sample start=0", {192, 35, 145, 20}, false);

    chk_UpdateAllGroups = ToolWindow::checkBox(this, "chk_UpdateAllGroups", "All groups", {118, 117, 89, 20});
    // clicked answers the user only; a setChecked from code would not run the handler.
    connect(chk_UpdateAllGroups, &QCheckBox::clicked, this,
            [this] { chk_UpdateAllGroups_Action(chk_UpdateAllGroups); });

    PushButton1 = ToolWindow::pushButton(this, "PushButton1", "Update all files in group", {212, 116, 165, 22});
    // As the default button it also answers Return, so Return starts the group update.
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { PushButton1_Action(PushButton1); }); });
    btncurrentzone = ToolWindow::pushButton(this, "btncurrentzone", "Update current zone", {389, 116, 138, 22});
    connect(btncurrentzone, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { btncurrentzone_Action(btncurrentzone); }); });
    btncurrentzone1 = ToolWindow::pushButton(this, "btncurrentzone1", "Cancel", {20, 116, 86, 22});
    connect(btncurrentzone1, &QPushButton::clicked, this, [this] { btncurrentzone1_Action(btncurrentzone1); });

    // Within the group box: root key, tune, sample end, loop start, loop end,
    // sample start; then the window's row.
    ToolWindow::chainTabOrder({chkbRootKey, chkbTune, chkbSampleEnd, chkbLoopStart, chkbLoopEnd, chkbSampleStart,
                               chk_UpdateAllGroups, PushButton1, btncurrentzone, btncurrentzone1});
}

HeaderReadChoice wndwReadFileHeader::choice() const
{
    HeaderReadChoice c;
    c.rootKey = chkbRootKey->isChecked();
    c.tune = chkbTune->isChecked();
    c.sampleStart = chkbSampleStart->isChecked();
    c.sampleEnd = chkbSampleEnd->isChecked();
    c.loopStart = chkbLoopStart->isChecked();
    c.loopEnd = chkbLoopEnd->isChecked();
    // The one value with no box here: the preferences say where the fine tune comes from, chkbTune
    // only whether it is taken.
    c.fineTuneSource = m_prefs.prefs_importfinetune;
    return c;
}

void wndwReadFileHeader::enableCurrentZoneButton()
{
    bool any = false;
    // Goes through the zones of every group and not just m_group, because the button's update goes
    // by selection alone.
    for (const mp_Zones& z : m_ins.ZoneSamples)
        any = any || z.Selected;
    btncurrentzone->setEnabled(any);
}

void wndwReadFileHeader::chk_UpdateAllGroups_Action(QCheckBox* box)
{
    // With all groups ticked the selection plays no part, so the zone button goes off. Unticking
    // looks at the selection again instead of simply enabling the button, which would be wrong
    // with nothing selected.
    if (box->isChecked())
        btncurrentzone->setEnabled(false);
    else
        enableCurrentZoneButton();
}

void wndwReadFileHeader::PushButton1_Action(QPushButton*)
{
    // The failures are collected, not shown one by one, so that the host can refresh its fields
    // first and a single message can follow.
    const std::vector<HeaderReadFailure> failures =
        updateGroupZonesFromHeaders(m_ins, choice(), m_group, chk_UpdateAllGroups->isChecked());
    m_ins.host().CheckGroupsUndPasseFelderAn();
    reportFailures(failures);
    close();
}

void wndwReadFileHeader::btncurrentzone_Action(QPushButton*)
{
    const std::vector<HeaderReadFailure> failures = updateSelectedZonesFromHeaders(m_ins, choice());
    m_ins.host().CheckGroupsUndPasseFelderAn();
    reportFailures(failures);
    close();
}

void wndwReadFileHeader::reportFailures(const std::vector<HeaderReadFailure>& failures)
{
    if (failures.empty())
        return;
    QStringList lines;
    lines.reserve(qsizetype(failures.size()));
    // Gives one line per failed zone, such as "zone 3: kick.wav: " followed by the reason.
    for (const HeaderReadFailure& f : failures)
        lines << QStringLiteral("zone %1: ").arg(f.zone) + f.path + QStringLiteral(": ") + f.reason;
    m_ins.host().showMessage(failures.size() == 1
                                 ? QStringLiteral("The header of 1 zone's file could not be read.")
                                 : QStringLiteral("The headers of %1 zones' files could not be read.")
                                       .arg(qsizetype(failures.size())),
                             lines.join(u'\n'));
}

void wndwReadFileHeader::btncurrentzone1_Action(QPushButton*)
{
    close();
}

void wndwReadFileHeader::Event_Open()
{
    // Calling an empty std::function throws, so this test lets the owner leave stopPreview unset.
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    const qint64 source = m_prefs.prefs_importfinetune;
    // Replaces the caption and tick given at creation. A source of 2 shows the INST caption,
    // ticked; 1 shows the SMPL caption, ticked; 0 shows the SMPL caption, unticked.
    chkbTune->setText(source == 2 ? QStringLiteral("FineTune (INST)") : QStringLiteral("PitchFraction (SMPL)"));
    chkbTune->setChecked(source > 0);
    enableCurrentZoneButton();
}
