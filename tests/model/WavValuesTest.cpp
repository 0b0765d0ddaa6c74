// What a zone takes from a WAV file is the same whichever command reads it:
// the open's refresh, the header read, the import and the sample change.
#include "model/Instrument.h"
#include "model/SampleImportZones.h"
#include "model/WavHeaderUpdate.h"
#include "model/WavZoneRefresh.h"
#include "settings/Preferences.h"

#include "ScriptedHost.h"
#include "WavBuilder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Readers {
    QTemporaryDir dir;
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;

    Readers()
    {
        prefs.prefs_alwaysupdateloopinfofromwavfiles = true;
        prefs.prefs_alwaysimportloopinfo = true;
        prefs.prefs_importfinetune = 1;
    }
    QString folder() const { return dir.path() + u'/'; }
    // A zone of the file at key 60, with an end and a tune of its own.
    mp_Zones& zone(const QString& name)
    {
        ins.LegeNeueZoneAn(folder(), name, 60, 0, 127, false);
        mp_Zones& z = ins.ZoneSamples.back();
        z.Sampleend = 100;
        return z;
    }
};

// Each reader, run on a zone of the file; the zone as it left it.
const struct {
    const char* name;
    std::function<mp_Zones(Readers&, const QString&)> read;
} kReaders[] = {
    {"open refresh",
     [](Readers& r, const QString& file) {
         r.zone(file);
         AktualisiereAlleWerteAusWAVDateien(r.ins, r.prefs);
         return r.ins.ZoneSamples.back();
     }},
    {"header read",
     [](Readers& r, const QString& file) {
         r.zone(file);
         HeaderReadChoice choice;
         choice.rootKey = true;
         choice.tune = true;
         updateZoneFromHeader(r.ins, 0, choice);
         return r.ins.ZoneSamples.back();
     }},
    {"import",
     [](Readers& r, const QString& file) {
         makeImportedZone(r.ins, r.folder(), {file, 60}, {}, r.prefs);
         return r.ins.ZoneSamples.back();
     }},
    {"sample change",
     [](Readers& r, const QString& file) {
         r.zone(file);
         AktualisiereWerteNachSampleWechsel(r.ins, 0, true);
         return r.ins.ZoneSamples.back();
     }},
};

} // namespace

TEST(WavValues, AnEmptyDataChunkGivesNoSampleEndToEveryReader)
{
    for (const auto& reader : kReaders) {
        Readers r;
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(0).writeTo(r.dir.filePath("empty.wav")));
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(400).writeTo(r.dir.filePath("Full.WAV")));
        EXPECT_EQ(reader.read(r, QStringLiteral("empty.wav")).Sampleend, -1) << reader.name;
        Readers again;
        ASSERT_TRUE(WavBuilder().fmt(1, 44100, 16).data(400).writeTo(again.dir.filePath("Full.WAV")));
        EXPECT_EQ(reader.read(again, QStringLiteral("Full.WAV")).Sampleend, 199) << reader.name;
    }
}

// More than half a semitone sharp is the next key a little flat, but for a
// file on key 127, which has no key above it.
TEST(WavValues, APitchFractionIsCarriedAlikeOnHeaderReadAndImport)
{
    const struct {
        qint32 unity;
        quint32 fraction; // of a semitone, as the smpl chunk holds it
        qint64 key, tune;
    } cases[] = {
        {60, 0x40000000u, 60, 25},  // a quarter
        {60, 0xC0000000u, 61, -25}, // three quarters
        {127, 0xC0000000u, 127, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unity << " " << c.fraction);
        Readers header, import;
        for (Readers* r : {&header, &import})
            ASSERT_TRUE(
                WavBuilder().fmt(1, 44100, 16).data(400).smpl(c.unity, c.fraction).writeTo(r->dir.filePath("t.wav")));
        header.zone(QStringLiteral("t.wav")).RootKey = c.unity;
        HeaderReadChoice choice;
        choice.rootKey = true;
        choice.tune = true;
        updateZoneFromHeader(header.ins, 0, choice);
        makeImportedZone(import.ins, import.folder(), {QStringLiteral("t.wav"), c.unity}, {}, import.prefs);
        for (const Readers* r : {&header, &import}) {
            EXPECT_EQ(r->ins.ZoneSamples.back().RootKey, c.key);
            EXPECT_EQ(r->ins.ZoneSamples.back().TuneOffset, c.tune);
        }
    }
}
