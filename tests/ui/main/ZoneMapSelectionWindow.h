#pragma once

// Main windows on screen for the zone map's mouse tests: the laid-out map
// and a wide one, with zones loaded from a short table.

#include "ZoneMapTestSupport.h"

#include "ui/main/ZoneMapCanvas.h"

#include <QString>
#include <QTest>

#include <vector>

struct Z {
    qint64 kl, kh, vl, vh;
    qint64 group = 0;
};

// A main window on screen with its zone map at the laid-out 768 x 245, two
// groups in the group popup and mouse editing switched as asked.
struct SelectionWindow : MapWindow {
    explicit SelectionWindow(bool mouseEditing = true)
    {
        App::instance()->prefs.prefs_mouseediting = mouseEditing;
        mp_Groups second = w.instrument.mapGroups[0];
        second.Name = QStringLiteral("Group 02");
        w.instrument.mapGroups.push_back(second);
        {
            const QSignalBlocker block(w.mnuGroup);
            w.mnuGroup->clear();
            for (const mp_Groups& g : w.instrument.mapGroups)
                w.mnuGroup->addItem(g.Name);
            w.mnuGroup->setCurrentIndex(0);
        }
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.Canvas1->size(), QSize(768, 245));
        setSize(w.Canvas1->width(), w.Canvas1->height());
    }
    ~SelectionWindow() { App::instance()->prefs.prefs_mouseediting = false; }

    void load(const std::vector<Z>& zones)
    {
        w.instrument.ZoneSamples.clear();
        for (const Z& z : zones)
            add(z.kl, z.kh, z.vl, z.vh, z.group);
    }
    ZoneMapCanvas* map() { return w.Canvas1; }
    void click(QPoint p) { QTest::mouseClick(map(), Qt::LeftButton, Qt::NoModifier, p); }
    // Press, drag through the points, release.
    void drag(QPoint from, const std::vector<QPoint>& through)
    {
        QTest::mousePress(map(), Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint& p : through)
            QTest::mouseMove(map(), p);
        QTest::mouseRelease(map(), Qt::LeftButton, Qt::NoModifier, through.empty() ? from : through.back());
    }
    std::vector<qint64> selected() const
    {
        std::vector<qint64> out;
        for (size_t i = 0; i < w.instrument.ZoneSamples.size(); ++i)
            if (w.instrument.ZoneSamples[i].Selected)
                out.push_back(qint64(i));
        return out;
    }
    QString zone(qint64 n) const
    {
        const mp_Zones& z = w.instrument.ZoneSamples[size_t(n)];
        return QStringLiteral("%1..%2/%3..%4").arg(z.KeyLow).arg(z.KeyHigh).arg(z.VeloLow).arg(z.VeloHigh);
    }
};

// A map of 1590 x 1000 pixels: a key column is 12.42 pixels wide and a
// velocity row 7.42 pixels high, each more than the 4 pixels of reach.
struct WideWindow : SelectionWindow {
    WideWindow()
    {
        w.resize(w.width() + 1590 - map()->width(), w.height() + 1000 - map()->height());
        EXPECT_TRUE(QTest::qWaitFor([this] { return map()->size() == QSize(1590, 1000); }));
        setSize(1590, 1000);
    }
    // The first black pixel from a point on, in steps: a zone's outline as drawn.
    QPoint outline(QPoint from, QPoint step)
    {
        QPoint p = from;
        while (QRect(0, 0, 1590, 1000).contains(p) && at(p.x(), p.y()) != rgb(0, 0, 0))
            p += step;
        return p;
    }
    qint64 keyHigh(qint64 n) const { return w.instrument.ZoneSamples[size_t(n)].KeyHigh; }
    qint64 veloHigh(qint64 n) const { return w.instrument.ZoneSamples[size_t(n)].VeloHigh; }
};
