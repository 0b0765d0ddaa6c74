// A redraw that keeps the pictures drawn from the same inputs shows what a
// redraw from scratch shows, after any change of the model, the canvases or
// the pictures themselves.
#include "ZoneMapTestSupport.h"

#include "model/UpdateGuards.h"
#include "ui/tools/wndwGlobalZones.h"

#include <QCoreApplication>
#include <QPainter>

#include <random>

namespace {

struct Shown {
    QImage map, overview;
    std::vector<bool> overlaps;
    bool changeSampleEnabled;
    QString status;
};

Shown redraw(Window1& w, bool asPaint)
{
    w.bvlbtn_ChangeSample->setEnabled(false);
    if (asPaint) {
        UpdateFlagGuard hold(w.instrument);
        w.ZeichneNeu();
    } else {
        w.ZeichneNeu();
    }
    Shown s{w.picOfflineBuffer.copy(), w.picOfflineBufferCanvas2.copy(), {},
            w.bvlbtn_ChangeSample->isEnabled(), w.txtStatusZeile->text()};
    for (const mp_Zones& z : w.instrument.ZoneSamples)
        s.overlaps.push_back(z.HasCollision);
    return s;
}

void scribble(QImage& image)
{
    QPainter g(&image);
    g.fillRect(3, 60, 5, 5, Qt::magenta);
}

TEST(ZoneMapRedraw, AKeptPictureShowsWhatARedrawFromScratchShows)
{
    MapWindow m;
    Window1& w = m.w;
    mp_Groups second = w.instrument.mapGroups[0];
    second.Name = QStringLiteral("Group 02");
    w.instrument.mapGroups.push_back(second);
    std::mt19937 rng(43);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto value = [&] { return qint64(pick(150)) - 10; }; // some outside 0..127
    for (int i = 0; i < 40; ++i) {
        const qint64 k = pick(128), v = pick(128);
        m.add(k, std::min<qint64>(127, k + pick(8)), v, std::min<qint64>(127, v + pick(30)), pick(2));
    }

    int kept = 0;
    for (int round = 0; round < 400; ++round) {
        auto& zones = w.instrument.ZoneSamples;
        mp_Zones& z = zones[size_t(pick(int(zones.size())))];
        switch (pick(16)) {
        case 0: z.KeyLow = value(); break;
        case 1: z.KeyHigh = value(); break;
        case 2: z.VeloLow = value(); break;
        case 3: z.VeloHigh = value(); break;
        case 4: z.RootKey = value(); break;
        case 5: z.Selected = !z.Selected; break;
        case 6: z.looptune = z.looptune != 0 ? 0 : 5; break;
        case 7: z.GroupNumber = pick(2); break;
        case 8: z.HasCollision = !z.HasCollision; break;
        case 9: w.instrument.SelectedGroup = pick(3) - (pick(4) == 0 ? 1 : 0); break;
        case 10: {
            mp_Groups& g = w.instrument.mapGroups[size_t(pick(2))];
            g.VeloLow = pick(64);
            g.VeloHigh = 64 + pick(64);
            g.Name = pick(2) ? QStringLiteral("Strings") : QStringLiteral("Group 01");
            break;
        }
        case 11:
            if (pick(2) && zones.size() > 1)
                zones.erase(zones.begin() + pick(int(zones.size())));
            else
                m.add(pick(128), pick(128), pick(128), pick(128), pick(2));
            break;
        case 12: std::swap(z, zones[size_t(pick(int(zones.size())))]); break;
        case 13:
            if (pick(2))
                m.setSize(768 + pick(3), 245 + pick(3));
            else
                w.globalZones()->offscreenCanvas2 = QImage(700 + pick(3), 90 + pick(3), QImage::Format_RGB32);
            break;
        case 14: scribble(pick(2) ? w.picOfflineBuffer : w.picOfflineBufferCanvas2); break;
        default: break; // nothing changed
        }
        const bool asPaint = pick(4) != 0;
        const std::vector<mp_Zones> before = w.instrument.ZoneSamples;
        const qint64 pictureBefore = w.picOfflineBuffer.cacheKey();
        const Shown quick = redraw(w, asPaint);
        kept += w.picOfflineBuffer.cacheKey() == pictureBefore ? 1 : 0;

        w.instrument.ZoneSamples = before;
        w.forgetDrawnPictures();
        const Shown full = redraw(w, asPaint);
        ASSERT_EQ(quick.map, full.map) << "round " << round;
        ASSERT_EQ(quick.overview, full.overview) << "round " << round;
        ASSERT_EQ(quick.overlaps, full.overlaps) << "round " << round;
        ASSERT_EQ(quick.changeSampleEnabled, full.changeSampleEnabled) << "round " << round;
        ASSERT_EQ(quick.status, full.status) << "round " << round;
    }
    EXPECT_GT(kept, 40); // the kept picture was really shown
}

// On the shown window the panel's field repaints paint the map in the middle
// of a redraw; the paint that follows still shows a picture drawn afresh.
TEST(ZoneMapRedraw, APaintAfterTheRedisplayChainShowsAFreshPicture)
{
    MapWindow m;
    Window1& w = m.w;
    w.resize(1200, 800);
    w.show();
    w.Event_Resizing();
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 300; ++i) {
        const qint64 k = pick(128), v = pick(128);
        mp_Zones& z = m.add(k, std::min<qint64>(127, k + pick(4)), v, std::min<qint64>(127, v + pick(20)));
        z.Samplename = QStringLiteral("s%1.wav").arg(i);
    }
    w.CheckGroupsUndPasseFelderAn();
    QCoreApplication::processEvents();
    for (int round = 0; round < 30; ++round) {
        auto& zones = w.instrument.ZoneSamples;
        if (pick(2)) {
            w.SelectSingleSampleByNumber(pick(int(zones.size())));
        } else {
            mp_Zones& z = zones[size_t(pick(int(zones.size())))];
            z.KeyHigh = std::min<qint64>(127, z.KeyLow + pick(6));
            w.RefreshZoneImage();
        }
        QCoreApplication::processEvents();
        const std::vector<mp_Zones> before = w.instrument.ZoneSamples;
        const Shown quick = redraw(w, true);
        w.instrument.ZoneSamples = before;
        w.forgetDrawnPictures();
        const Shown full = redraw(w, true);
        ASSERT_EQ(quick.map, full.map) << "round " << round;
        ASSERT_EQ(quick.overview, full.overview) << "round " << round;
    }
}

} // namespace
