#include "ui/tools/wndwRemoveLoopInfo.h"

#include "app/App.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

QCheckBox* box(QWidget* parent, const char* name, QRect rect, const char* caption, bool ticked)
{
    auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // The group box's children are placed in window coordinates.
    b->setGeometry(parent->isWindow() ? rect : rect.translated(-parent->pos()));
    b->setChecked(ticked);
    ToolWindow::setFont(b, 12);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, QRect rect, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(rect);
    // No default button: Return presses nothing.
    b->setAutoDefault(false);
    ToolWindow::setFont(b, 12);
    return b;
}

} // namespace

wndwRemoveLoopInfo::wndwRemoveLoopInfo(Instrument& instrument, std::function<void()> stopPreview,
                                       QWidget* parent)
    : QDialog(parent), m_ins(instrument), m_stopPreview(std::move(stopPreview))
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwRemoveLoopInfo::Layout()
{
    setObjectName(QStringLiteral("wndwRemoveLoopInfo"));
    setWindowTitle(QStringLiteral("Remove information from sfz mapping"));
    ToolWindow::fixedDialogFrame(this, 606, 303);
}

void wndwRemoveLoopInfo::CreateControls()
{
    _CreateControls0();
}

void wndwRemoveLoopInfo::_CreateControls0()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Remove information from sfz mapping"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 14, 566, 250);
    ToolWindow::setFont(GroupBox1, 12);

    chkbSampleEnd = box(GroupBox1, "chkbSampleEnd", {42, 67, 110, 20}, "Sample end", true);
    chkbLoopStart = box(GroupBox1, "chkbLoopStart", {331, 40, 158, 20}, "Loop start", true);
    chkbLoopEnd = box(GroupBox1, "chkbLoopEnd", {331, 67, 158, 20}, "Loop end", true);
    chkbSampleStart = box(GroupBox1, "chkbSampleStart", {42, 40, 120, 20}, "Sample start", false);
    chkBoxOneShot = box(GroupBox1, "chkBoxOneShot", {42, 94, 120, 20}, "Disable one shot", false);
    chkRemoveConstantPitch =
        box(GroupBox1, "chkRemoveConstantPitch", {331, 94, 180, 20}, "Remove constant pitch", false);

    StaticText1 = new QLabel(GroupBox1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(QRect(36, 179, 534, 76).translated(-GroupBox1->pos()));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setText(QStringLiteral(
        "This function removes the information from the current instrument (sfz mapping). The header of "
        "samples / soundfiles are not affected, the information might still be available in the headers of "
        "the individual sound files. \rBe careful, if they are NOT written in the files headers!")
                             .replace(u'\r', u'\n'));
    ToolWindow::setFont(StaticText1, 12);
    StaticText1_Open(StaticText1);

    chkRemoveInternalLooptune = box(GroupBox1, "chkRemoveInternalLooptune", {42, 121, 528, 20},
                                    "Delete internal loop tune information (EXS-Import)", true);
    chkRemoveFineTune = box(GroupBox1, "chkRemoveFineTune", {42, 148, 307, 20}, "Remove fine tune", false);

    chkBoxAllGroups = box(this, "chkBoxAllGroups", {155, 273, 98, 20}, "All groups", false);
    connect(chkBoxAllGroups, &QCheckBox::clicked, this, [this] { chkBoxAllGroups_Action(chkBoxAllGroups); });

    PushButton1 = button(this, "PushButton1", {242, 272, 171, 22}, "Remove info from group");
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });
    PushButton2 = button(this, "PushButton2", {425, 272, 161, 22}, "Remove info from zone");
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });
    PushButton3 = button(this, "PushButton3", {20, 272, 115, 22}, "Cancel");
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });

    QWidget* const order[] = {chkbSampleEnd, chkbLoopStart, chkbLoopEnd, chkbSampleStart,
                              chkBoxOneShot, chkRemoveConstantPitch, chkRemoveInternalLooptune,
                              chkRemoveFineTune, chkBoxAllGroups, PushButton1, PushButton2, PushButton3};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void wndwRemoveLoopInfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        PushButton3->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool wndwRemoveLoopInfo::anyZoneSelected() const
{
    return std::any_of(m_ins.ZoneSamples.begin(), m_ins.ZoneSamples.end(),
                       [](const mp_Zones& z) { return z.Selected; });
}

void wndwRemoveLoopInfo::StaticText1_Open(QLabel*) {}

void wndwRemoveLoopInfo::chkBoxAllGroups_Action(QCheckBox* box)
{
    if (box->isChecked()) {
        PushButton1->setText(QStringLiteral("Remove from all groups"));
        PushButton1->update();
        PushButton2->setEnabled(false);
    } else {
        PushButton1->setText(TempTextFromtButton);
        PushButton1->update();
        PushButton2->setEnabled(anyZoneSelected());
    }
}

void wndwRemoveLoopInfo::removeFrom(Instrument::ZoneScope scope)
{
    App::runGuarded([this, scope] {
        Instrument::ZoneInfoRemoval what;
        what.sampleStart = chkbSampleStart->isChecked();
        what.sampleEnd = chkbSampleEnd->isChecked();
        what.loopStart = chkbLoopStart->isChecked();
        what.loopEnd = chkbLoopEnd->isChecked();
        what.oneShot = chkBoxOneShot->isChecked();
        what.loopTune = chkRemoveInternalLooptune->isChecked();
        what.fineTune = chkRemoveFineTune->isChecked();
        what.constantPitch = chkRemoveConstantPitch->isChecked();
        m_ins.removeZoneInfo(what, scope);
    });
    close();
}

void wndwRemoveLoopInfo::PushButton1_Action(QPushButton*)
{
    removeFrom(chkBoxAllGroups->isChecked() ? Instrument::ZoneScope::AllGroups
                                            : Instrument::ZoneScope::ShownGroup);
}

void wndwRemoveLoopInfo::PushButton2_Action(QPushButton*)
{
    removeFrom(Instrument::ZoneScope::Selected);
}

void wndwRemoveLoopInfo::PushButton3_Action(QPushButton*)
{
    close();
}

void wndwRemoveLoopInfo::Event_Open()
{
    if (m_stopPreview)
        m_stopPreview();
    App::keepBelowMenuBar(this);
    PushButton2->setEnabled(anyZoneSelected());
    TempTextFromtButton = PushButton1->text();
}
