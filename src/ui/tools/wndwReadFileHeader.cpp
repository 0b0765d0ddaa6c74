#include "ui/tools/wndwReadFileHeader.h"

#include "app/App.h"
#include "formats/wav/WavHeaderUpdate.h"
#include "model/Instrument.h"
#include "settings/Preferences.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {
constexpr int kWidth = 547;
constexpr int kHeight = 156;
// The group box's place: its boxes are given in window coordinates.
constexpr int kBoxLeft = 20;
constexpr int kBoxTop = 14;
} // namespace

wndwReadFileHeader::wndwReadFileHeader(Instrument& ins, const Preferences& prefs, Owner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ins(ins), m_prefs(prefs), m_owner(std::move(owner)), m_group(ins.SelectedGroup)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwReadFileHeader::Layout()
{
    setObjectName(QStringLiteral("wndwReadFileHeader"));
    setWindowTitle(QStringLiteral("Read start/end/loop/tune from wav header"));
    setFixedSize(kWidth, kHeight);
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
    GroupBox1->setGeometry(kBoxLeft, kBoxTop, 507, 84);

    const auto box = [this](const char* name, const char* caption, QRect place, bool ticked) {
        auto* b = new QCheckBox(QString::fromLatin1(caption), GroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        ToolWindow::setFont(b, 12);
        b->setChecked(ticked);
        b->setGeometry(place.translated(-kBoxLeft, -kBoxTop));
        return b;
    };
    chkbRootKey = box("chkbRootKey", "Root key (smpl)", {36, 35, 143, 20}, false);
    chkbTune = box("chkbTune", "FineTune (inst)", {36, 62, 143, 20}, false);
    chkbSampleEnd = box("chkbSampleEnd", "Sample end", {192, 62, 135, 20}, true);
    chkbLoopStart = box("chkbLoopStart", "Loop start", {371, 35, 110, 20}, true);
    chkbLoopEnd = box("chkbLoopEnd", "Loop end", {371, 62, 110, 20}, true);
    chkbSampleStart = box("chkbSampleStart", "Set sample start=0", {192, 35, 145, 20}, false);

    chk_UpdateAllGroups = new QCheckBox(QStringLiteral("All groups"), this);
    chk_UpdateAllGroups->setObjectName(QStringLiteral("chk_UpdateAllGroups"));
    ToolWindow::setFont(chk_UpdateAllGroups, 12);
    chk_UpdateAllGroups->setGeometry(118, 117, 89, 20);
    connect(chk_UpdateAllGroups, &QCheckBox::clicked, this,
            [this] { chk_UpdateAllGroups_Action(chk_UpdateAllGroups); });

    const auto button = [this](const char* name, const char* caption, QRect place) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        ToolWindow::setFont(b, 12);
        b->setAutoDefault(false);
        b->setGeometry(place);
        return b;
    };
    PushButton1 = button("PushButton1", "Update all files in group", {212, 116, 165, 22});
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { PushButton1_Action(PushButton1); }); });
    btncurrentzone = button("btncurrentzone", "Update current zone", {389, 116, 138, 22});
    connect(btncurrentzone, &QPushButton::clicked, this,
            [this] { App::runGuarded([this] { btncurrentzone_Action(btncurrentzone); }); });
    btncurrentzone1 = button("btncurrentzone1", "Cancel", {20, 116, 86, 22});
    connect(btncurrentzone1, &QPushButton::clicked, this, [this] { btncurrentzone1_Action(btncurrentzone1); });

    // Within the group box: root key, tune, sample end, loop start, loop end,
    // sample start; then the window's row.
    QWidget* order[] = {chkbRootKey, chkbTune,    chkbSampleEnd,       chkbLoopStart,  chkbLoopEnd,
                        chkbSampleStart, chk_UpdateAllGroups, PushButton1, btncurrentzone, btncurrentzone1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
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
    c.fineTuneSource = m_prefs.prefs_importfinetune;
    return c;
}

void wndwReadFileHeader::enableCurrentZoneButton()
{
    bool any = false;
    for (const mp_Zones& z : m_ins.ZoneSamples)
        any = any || z.Selected;
    btncurrentzone->setEnabled(any);
}

void wndwReadFileHeader::chk_UpdateAllGroups_Action(QCheckBox* box)
{
    if (box->isChecked())
        btncurrentzone->setEnabled(false);
    else
        enableCurrentZoneButton();
}

void wndwReadFileHeader::PushButton1_Action(QPushButton*)
{
    updateGroupZonesFromHeaders(m_ins, choice(), m_group, chk_UpdateAllGroups->isChecked());
    m_ins.host().CheckGroupsUndPasseFelderAn();
    close();
}

void wndwReadFileHeader::btncurrentzone_Action(QPushButton*)
{
    updateSelectedZonesFromHeaders(m_ins, choice());
    m_ins.host().CheckGroupsUndPasseFelderAn();
    close();
}

void wndwReadFileHeader::btncurrentzone1_Action(QPushButton*)
{
    close();
}

void wndwReadFileHeader::Event_Open()
{
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    const qint64 source = m_prefs.prefs_importfinetune;
    chkbTune->setText(source == 2 ? QStringLiteral("FineTune (INST)") : QStringLiteral("PitchFraction (SMPL)"));
    chkbTune->setChecked(source > 0);
    enableCurrentZoneButton();
}
