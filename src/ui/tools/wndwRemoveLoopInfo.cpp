/*
 * Runs a modest dialog that clears ticked kinds of information from the zones of the instrument in
 * memory. The two remove buttons differ only in the zone scope they pass to removeFrom, which
 * collects the ticks, calls the model and closes the window. The "All groups" box changes both the
 * scope and caption of the group button and switches the zone button off. Event_Open must follow
 * the creation of the controls, since it saves the group button's caption for later and sets the
 * zone button by the selection.
 */
#include "ui/tools/wndwRemoveLoopInfo.h"

#include "app/App.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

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

    const auto box = [this](const char* name, const char* caption, QRect place, bool ticked) {
        return ToolWindow::checkBox(GroupBox1, name, caption, place, ticked);
    };
    // The last argument is the tick at opening. Sample end, both loop points and the internal loop
    // tune start ticked, so pressing a remove button straight away clears those four and leaves
    // the rest.
    chkbSampleEnd = box("chkbSampleEnd", "Sample end", {42, 67, 110, 20}, true);
    chkbLoopStart = box("chkbLoopStart", "Loop start", {331, 40, 158, 20}, true);
    chkbLoopEnd = box("chkbLoopEnd", "Loop end", {331, 67, 158, 20}, true);
    chkbSampleStart = box("chkbSampleStart", "Sample start", {42, 40, 120, 20}, false);
    chkBoxOneShot = box("chkBoxOneShot", "Disable one shot", {42, 94, 150, 20}, false);
    chkRemoveConstantPitch = box("chkRemoveConstantPitch", "Remove constant pitch", {331, 94, 180, 20}, false);

    StaticText1 = new QLabel(GroupBox1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    // The rectangle is written in window coordinates, while a child is placed relative to its
    // parent. Taking off the box's position of 20, 14 turns 36, 179 into 16, 165. GroupBox1
    // therefore needs its geometry before this line.
    StaticText1->setGeometry(QRect(36, 179, 534, 76).translated(-GroupBox1->pos()));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text holds a carriage return as its line break, which is turned into the newline that
    // QLabel breaks at.
    StaticText1->setText(QStringLiteral(
        "This function removes the information from the current instrument (sfz mapping). The header of "
        "samples / soundfiles are not affected, the information might still be available in the headers of "
        "the individual sound files. \rBe careful, if they are NOT written in the files headers!")
                             .replace(u'\r', u'\n'));
    ToolWindow::setFont(StaticText1, 12);
    StaticText1_Open(StaticText1);

    chkRemoveInternalLooptune = box("chkRemoveInternalLooptune",
                                    "Delete internal loop tune information (EXS-Import)", {42, 121, 528, 20}, true);
    chkRemoveFineTune = box("chkRemoveFineTune", "Remove fine tune", {42, 148, 307, 20}, false);

    chkBoxAllGroups = ToolWindow::checkBox(this, "chkBoxAllGroups", "All groups", {155, 273, 98, 20});
    connect(chkBoxAllGroups, &QCheckBox::clicked, this, [this] { chkBoxAllGroups_Action(chkBoxAllGroups); });

    PushButton1 = ToolWindow::pushButton(this, "PushButton1", "Remove info from group", {242, 272, 171, 22});
    // These handlers are connected without a guard of their own, because removeFrom wraps the
    // model call in App::runGuarded itself.
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });
    PushButton2 = ToolWindow::pushButton(this, "PushButton2", "Remove info from zone", {425, 272, 161, 22});
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });
    PushButton3 = ToolWindow::pushButton(this, "PushButton3", "Cancel", {20, 272, 115, 22});
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });

    // Follows neither the rows nor the columns on screen: sample start comes after both loop
    // points. The label is left out, as it takes no input.
    ToolWindow::chainTabOrder({chkbSampleEnd, chkbLoopStart, chkbLoopEnd, chkbSampleStart, chkBoxOneShot,
                               chkRemoveConstantPitch, chkRemoveInternalLooptune, chkRemoveFineTune, chkBoxAllGroups,
                               PushButton1, PushButton2, PushButton3});
}

void wndwRemoveLoopInfo::keyPressEvent(QKeyEvent* event)
{
    // Escape goes to the Cancel button; keys that clickOnEscape does not take keep their usual
    // dialog behaviour.
    if (!ToolWindow::clickOnEscape(event, PushButton3))
        QDialog::keyPressEvent(event);
}

bool wndwRemoveLoopInfo::anyZoneSelected() const
{
    // Looks at the zones of all groups and stops at the first selected one. An empty instrument
    // gives false.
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
        // Puts back the caption that Event_Open saved, so the original wording is written in one
        // place only.
        PushButton1->setText(TempTextFromtButton);
        PushButton1->update();
        // The selection is asked afresh, since the button may be enabled only while there is a
        // zone to work on.
        PushButton2->setEnabled(anyZoneSelected());
    }
}

void wndwRemoveLoopInfo::removeFrom(Instrument::ZoneScope scope)
{
    App::runGuarded([this, scope] {
        // Each tick maps to one field, read when the button is pressed. The scope is captured by
        // value and the window is still open here, so the boxes can be read inside the lambda.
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
    // Stands outside the guarded lambda, so closing is not part of the guarded work.
    close();
}

void wndwRemoveLoopInfo::PushButton1_Action(QPushButton*)
{
    removeFrom(chkBoxAllGroups->isChecked() ? Instrument::ZoneScope::AllGroups
                                            : Instrument::ZoneScope::ShownGroup);
}

void wndwRemoveLoopInfo::PushButton2_Action(QPushButton*)
{
    // Goes by selection alone, so the zones touched may lie in several groups.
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
    // Must be saved before the first click on "All groups", because the handler overwrites the
    // caption when ticking and reads this copy when unticking.
    TempTextFromtButton = PushButton1->text();
}
