// Every field of the zone and group pages, found on the pages themselves:
// typed into (ticked, chosen), it changes the model at the next pass, and
// the panel filled again shows what was stored, not the old value. A field
// the display fills and the commit forgets shows the value and changes
// nothing.
#include "model/InstrumentSnapshot.h"
#include "notenames/RootkeyNameConv.h"
#include "ui/main/Window1.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class Window1EveryField : public ::testing::Test {
protected:
    void SetUp() override
    {
        RootkeyNameConv::FillNoteListAtStart(true);
        win.setTimerEnabled(false);
        win.show();
        QApplication::processEvents();
        win.offscreenCanvas1 = QImage(win.Canvas1->size(), QImage::Format_RGB32);
        fill();
    }

    // Two groups, one triggered by a note and one by a controller, so that
    // each trigger field is open to typing in one of them; a zone in each.
    void fill()
    {
        Instrument& in = win.instrument;
        in.mapGroups.clear();
        for (int i = 0; i < 2; ++i) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = QStringLiteral("G%1").arg(i);
            g.Voices = 5;
            g.Volume = -6;
            g.lorand = QStringLiteral("0.1");
            g.hirand = QStringLiteral("0.9");
            g.sw_last_notenr = i == 0 ? 64 : -1;
            g.sw_controllernr = i == 1 ? 20 : -1;
            g.sw_controllerlow = i == 1 ? 10 : -1;
            g.sw_controllerhigh = i == 1 ? 90 : -1;
            in.mapGroups.push_back(g);
        }
        in.ZoneSamples.clear();
        for (int i = 0; i < 2; ++i) {
            mp_Zones z;
            z.Samplename = QStringLiteral("zone%1.wav").arg(i);
            z.SampleIsFile = true;
            z.RootKey = 50;
            z.KeyLow = 40;
            z.KeyHigh = 70;
            z.VeloLow = 10;
            z.VeloHigh = 120;
            z.TuneOffset = 7;
            z.SemitoneOffset = -2;
            z.Volume = -6;
            z.pan = 20;
            z.Samplestart = 100;
            z.Sampleend = 5000;
            z.loopstart = 200;
            z.loopend = 4000;
            z.GroupNumber = i;
            z.Selected = true;
            in.ZoneSamples.push_back(z);
        }
    }

    void show(qint64 group)
    {
        fill();
        win.instrument.SelectedGroup = group;
        win.CheckGroupsUndPasseFelderAn();
    }

    Window1 win;
};

// A control's shown state, to tell whether the refilled panel shows another value.
QString shownState(QWidget* w)
{
    if (auto* f = qobject_cast<TextField*>(w))
        return f->text();
    if (auto* b = qobject_cast<CheckBox*>(w))
        return b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    if (auto* p = qobject_cast<PopupMenu*>(w))
        return QString::number(p->currentIndex());
    return {};
}

// The user's edit of a control: another number or text typed, the box
// ticked or cleared, another row chosen.
void edit(QWidget* w)
{
    if (auto* f = qobject_cast<TextField*>(w))
        f->setText(f->text() == QLatin1String("3") ? QStringLiteral("4") : QStringLiteral("3"));
    else if (auto* b = qobject_cast<CheckBox*>(w))
        b->setChecked(!b->isChecked());
    else if (auto* p = qobject_cast<PopupMenu*>(w))
        p->setCurrentIndex(p->currentIndex() == 0 ? 1 : 0);
}

} // namespace

TEST_F(Window1EveryField, EachFieldOfThePanelTypedIntoChangesTheModel)
{
    QList<QWidget*> fields;
    for (int page : {0, 1})
        for (QWidget* w : win.PagePanel1->page(page)->findChildren<QWidget*>())
            if (qobject_cast<TextField*>(w) || qobject_cast<CheckBox*>(w) || qobject_cast<PopupMenu*>(w))
                fields << w;
    ASSERT_TRUE(fields.contains(win.editFieldTune) && fields.contains(win.edtGroupHiRand) &&
                fields.contains(win.chkOneShot) && fields.contains(win.ZoneGroupZuordnung));

    for (QWidget* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        int tried = 0;
        for (qint64 group : {0, 1}) {
            show(group);
            if (!field->isEnabled())
                continue;
            ++tried;
            const InstrumentSnapshot before(win.instrument);
            const QString old = shownState(field);
            edit(field);
            win.UpdateAllFelder();
            EXPECT_TRUE(before.differsFrom(win.instrument)) << "shown in group " << group << ", the edit stores nothing";
            win.FillWerteinZoneTab();
            EXPECT_NE(shownState(field), old) << "shown in group " << group << ", the panel shows the old value again";
        }
        EXPECT_GT(tried, 0) << "never open to an edit";
    }
}
