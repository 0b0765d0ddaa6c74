#pragma once

#include "app/App.h"
#include "ui/main/Window1.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

// A main window whose zone map draws at a chosen size, with one group shown.
struct MapWindow {
    Window1 w;

    explicit MapWindow(int width = 768, int height = 245)
    {
        // The main window's opening makes them; these tests do not open it.
        App::instance()->makeHatchPictures(2000, 1200);
        mp_Groups g = Instrument::defaultGroup();
        g.Name = QStringLiteral("Group 01");
        g.VeloLow = 0;
        g.VeloHigh = 127;
        w.instrument.mapGroups = {g};
        w.instrument.SelectedGroup = 0;
        setSize(width, height);
    }
    // ZeichneNeu reads only the bitmap's size.
    void setSize(int width, int height)
    {
        w.offscreenCanvas1 = QImage(width, height, QImage::Format_RGB32);
    }
    mp_Zones& add(qint64 keyLow, qint64 keyHigh, qint64 veloLow, qint64 veloHigh, qint64 group = 0)
    {
        mp_Zones z;
        z.KeyLow = keyLow;
        z.KeyHigh = keyHigh;
        z.VeloLow = veloLow;
        z.VeloHigh = veloHigh;
        z.RootKey = keyLow;
        z.GroupNumber = group;
        w.instrument.ZoneSamples.push_back(z);
        return w.instrument.ZoneSamples.back();
    }
    QColor at(int x, int y) const { return QColor(w.picOfflineBuffer.pixel(x, y)); }
    QColor overviewAt(int x, int y) const { return QColor(w.picOfflineBufferCanvas2.pixel(x, y)); }
};

inline QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}
