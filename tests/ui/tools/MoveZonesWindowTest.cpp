// The move-zones window: its form, the enabling that follows the chosen
// criterion, the presets, the count label and the move behind OK.
#include "ui/tools/wndwMoveSampleToNewGroup.h"

#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"

#include "EditingFixture.h"
#include "QtPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Group 0 shown, group 1 beside it.
struct Model {
    ScriptedHost host;
    Instrument ins{&host};

    Model()
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        for (const char* name : {"Keys", "Other"}) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QString::fromLatin1(name);
            ins.mapGroups.push_back(g);
        }
        zone(0, "Piano-L.wav", 42, 0, 63);
        zone(0, "Piano-R.wav", 44, 64, 127);
        zone(0, "Pad.wav", 60, 0, 127);
        zone(1, "Other-L.wav", 46, 0, 127);
    }
    void zone(qint64 group, const char* name, qint64 root, qint64 veloLow, qint64 veloHigh)
    {
        mp_Zones z;
        z.GroupNumber = group;
        z.Samplename = QString::fromLatin1(name);
        z.RootKey = root;
        z.KeyHigh = 127;
        z.VeloLow = veloLow;
        z.VeloHigh = veloHigh;
        ins.ZoneSamples.push_back(z);
    }
    std::vector<qint64> zoneGroups() const { return ::zoneGroups(ins); }
};

// A control's place in window coordinates.
QRect windowRect(const QWidget* window, const QWidget* control)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

} // namespace

TEST(MoveZonesWindow, FormAndPlaces)
{
    Model m;
    wndwMoveSampleToNewGroup w(m.ins);
    EXPECT_EQ(w.windowTitle(), "Move zones to new group");
    EXPECT_EQ(w.size(), QSize(540, 412));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed in size";
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    struct Row {
        QWidget* control;
        QRect rect;
        QString caption;
    };
    const Row rows[] = {
        {w.GroupBox1, {20, 20, 500, 341}, "Create a new group with zones that match the following criteria"},
        {w.rdbtn_MoveOnlySamplesWithText, {40, 56, 460, 20},
         "Move only zones with the following text in the file name:"},
        {w.txtFieldTextInFileName, {59, 88, 441, 22}, ""},
        {w.rdbtn_MoveOnlyWithNotes, {40, 141, 460, 20}, "Move only zones that have the following keys as root key:"},
        {w.txtFieldRootKey, {59, 173, 441, 22}, ""},
        {w.BevelButton1, {40, 216, 165, 22}, "Drums: Move hi-hats"},
        {w.BevelButton2, {248, 216, 120, 22}, "Stereo: -L"},
        {w.BevelButton3, {380, 216, 120, 22}, "Stereo: -R"},
        {w.rdbtn_MoveOnlyWithVelocity, {40, 274, 460, 20},
         "Move only zones triggered by the following velocity value:"},
        {w.txtFieldVelocityZone, {59, 306, 441, 22}, ""},
        {w.btnOK, {440, 372, 80, 20}, "OK"},
        {w.btnCancel, {20, 372, 80, 20}, "Cancel"},
        {w.lblErgebnis, {212, 372, 216, 20}, "no zones match the criteria"},
        {w.chkBoxAllGroups, {112, 373, 88, 20}, "All groups"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(windowRect(&w, r.control), r.rect) << qPrintable(r.control->objectName());
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(r.control))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(r.control))
            caption = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(r.control))
            caption = g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(r.control))
            caption = e->text();
        EXPECT_EQ(caption, r.caption) << qPrintable(r.control->objectName());
    }
    for (QWidget* inBox :
         std::initializer_list<QWidget*>{w.rdbtn_MoveOnlyWithNotes, w.BevelButton2, w.txtFieldVelocityZone})
        EXPECT_EQ(inBox->parentWidget(), w.GroupBox1);
    EXPECT_TRUE(w.btnOK->isDefault());
    EXPECT_TRUE(w.rdbtn_MoveOnlySamplesWithText->isChecked());
    EXPECT_FALSE(w.chkBoxAllGroups->isChecked());
    EXPECT_TRUE(w.lblErgebnis->alignment().testFlag(Qt::AlignHCenter));

    // After the opening only the chosen criterion's field takes input.
    EXPECT_TRUE(w.txtFieldTextInFileName->isEnabled());
    EXPECT_FALSE(w.txtFieldRootKey->isEnabled());
    EXPECT_FALSE(w.txtFieldVelocityZone->isEnabled());
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.txtFieldTextInFileName);

    // The velocity field takes three digits at most.
    w.rdbtn_MoveOnlyWithVelocity->click();
    QTest::keyClicks(w.txtFieldVelocityZone, "1a2345");
    EXPECT_EQ(w.txtFieldVelocityZone->text(), "123");
    EXPECT_EQ(w.txtFieldVelocityZone->maxLength(), 3);
    QTest::keyClicks(w.txtFieldRootKey, "this field is disabled");
    EXPECT_TRUE(w.txtFieldRootKey->text().isEmpty());
}

TEST(MoveZonesWindow, ChoosingACriterionEnablesItsFieldAndRecounts)
{
    Model m;
    wndwMoveSampleToNewGroup w(m.ins);
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtFieldTextInFileName->setText(QStringLiteral("-l"));
    EXPECT_EQ(w.lblErgebnis->text(), "1 zone matches the criteria");
    w.chkBoxAllGroups->click();
    EXPECT_EQ(w.lblErgebnis->text(), "2 zones match the criteria");
    w.chkBoxAllGroups->click();
    EXPECT_EQ(w.lblErgebnis->text(), "1 zone matches the criteria");

    w.rdbtn_MoveOnlyWithVelocity->click();
    EXPECT_FALSE(w.txtFieldTextInFileName->isEnabled());
    EXPECT_EQ(w.txtFieldTextInFileName->text(), "-l"); // kept for later
    EXPECT_TRUE(w.txtFieldVelocityZone->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w.txtFieldVelocityZone);
    EXPECT_EQ(w.lblErgebnis->text(), "no zones match the criteria");
    QTest::keyClicks(w.txtFieldVelocityZone, "64");
    EXPECT_EQ(w.lblErgebnis->text(), "2 zones match the criteria");

    w.rdbtn_MoveOnlySamplesWithText->click();
    EXPECT_TRUE(w.txtFieldTextInFileName->isEnabled());
    EXPECT_FALSE(w.txtFieldVelocityZone->isEnabled());
    EXPECT_EQ(w.lblErgebnis->text(), "1 zone matches the criteria");
}

TEST(MoveZonesWindow, PresetsSetTheCriterionAndTheLabelFollows)
{
    Model m;
    wndwMoveSampleToNewGroup w(m.ins);
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtFieldTextInFileName->setText(QStringLiteral("Pad"));
    w.rdbtn_MoveOnlyWithVelocity->click();
    w.txtFieldVelocityZone->setText(QStringLiteral("100"));
    w.chkBoxAllGroups->click();

    w.BevelButton1->click();
    EXPECT_TRUE(w.rdbtn_MoveOnlyWithNotes->isChecked());
    EXPECT_TRUE(w.txtFieldTextInFileName->text().isEmpty());
    EXPECT_EQ(w.txtFieldRootKey->text(), "42 44 46");
    EXPECT_TRUE(w.txtFieldRootKey->isEnabled());
    EXPECT_FALSE(w.txtFieldTextInFileName->isEnabled());
    EXPECT_FALSE(w.txtFieldVelocityZone->isEnabled());
    EXPECT_EQ(w.txtFieldVelocityZone->text(), "100");
    EXPECT_TRUE(w.chkBoxAllGroups->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), w.txtFieldRootKey);
    EXPECT_EQ(w.lblErgebnis->text(), "3 zones match the criteria"); // all groups: 42, 44 and 46

    w.BevelButton2->click();
    EXPECT_TRUE(w.rdbtn_MoveOnlySamplesWithText->isChecked());
    EXPECT_EQ(w.txtFieldTextInFileName->text(), "-L");
    EXPECT_TRUE(w.txtFieldRootKey->text().isEmpty());
    EXPECT_TRUE(w.txtFieldTextInFileName->isEnabled());
    EXPECT_FALSE(w.txtFieldRootKey->isEnabled());
    EXPECT_EQ(w.lblErgebnis->text(), "2 zones match the criteria");

    w.BevelButton3->click();
    EXPECT_EQ(w.txtFieldTextInFileName->text(), "-R");
    EXPECT_EQ(w.lblErgebnis->text(), "1 zone matches the criteria");
    w.BevelButton3->click();
    EXPECT_EQ(w.txtFieldTextInFileName->text(), "-R");
    EXPECT_EQ(w.lblErgebnis->text(), "1 zone matches the criteria");
}

TEST(MoveZonesWindow, OkMovesTheCountedZonesIntoANewShownGroup)
{
    Model m;
    m.ins.ZoneSamples[2].Selected = true;
    wndwMoveSampleToNewGroup w(m.ins);
    w.show();
    w.rdbtn_MoveOnlyWithNotes->click();
    w.txtFieldRootKey->setText(QStringLiteral(" 42 c4 "));
    ASSERT_EQ(w.WievieleZonenSindBetroffen(), 2);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(m.ins.mapGroups.size(), 3u);
    EXPECT_EQ(m.ins.mapGroups[2].Name, "New Group with 42 c4");
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{2, 0, 2, 1}));
    EXPECT_EQ(m.ins.SelectedGroup, 2);
    EXPECT_FALSE(m.ins.ZoneSamples[2].Selected);
    EXPECT_FALSE(m.ins.GeraedeLaeuftUpdate);
    EXPECT_EQ(m.host.groupRebuilds, 1);
    EXPECT_EQ(m.host.zoneImageRefreshes, 1);
}

TEST(MoveZonesWindow, OkWithAnUnreadableRootKeyNamesItAndStaysOpen)
{
    Model m;
    wndwMoveSampleToNewGroup w(m.ins);
    w.show();
    w.rdbtn_MoveOnlyWithNotes->click();
    w.txtFieldRootKey->setText(QStringLiteral("42, 44 4z"));
    EXPECT_EQ(w.lblErgebnis->text(), "no zones match the criteria");
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(m.host.messages.size(), 1);
    EXPECT_EQ(m.host.messageExplanations[0], "Neither a number nor a note name from 0 to 127:\n4z");
    EXPECT_EQ(m.ins.mapGroups.size(), 2u);
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 0, 0, 1}));

    w.txtFieldRootKey->setText(QStringLiteral("42, 44"));
    EXPECT_EQ(w.lblErgebnis->text(), "2 zones match the criteria");
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{2, 2, 0, 1}));
}

TEST(MoveZonesWindow, OkWithoutAMatchAndCancelOnlyClose)
{
    for (bool ok : {true, false}) {
        Model m;
        wndwMoveSampleToNewGroup w(m.ins);
        w.show();
        w.txtFieldTextInFileName->setText(ok ? QStringLiteral("nothing like it") : QStringLiteral("Piano"));
        QTest::mouseClick(ok ? w.btnOK : w.btnCancel, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(m.ins.mapGroups.size(), 2u);
        EXPECT_EQ(m.zoneGroups(), (std::vector<qint64>{0, 0, 0, 1}));
        EXPECT_EQ(m.host.groupRebuilds, 0);
    }
}

TEST(MoveZonesWindow, ReturnPressesOkAndEscapeCancels)
{
    for (bool escape : {false, true}) {
        Model m;
        wndwMoveSampleToNewGroup w(m.ins);
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtFieldTextInFileName->setText(QStringLiteral("Pad"));
        QTest::keyClick(w.txtFieldTextInFileName, escape ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(m.ins.mapGroups.size(), escape ? 2u : 3u);
    }
}
