#include "settings/PreferencesStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PreferencesStore;

namespace {

struct Switch {
    bool Preferences::*setting;
    const char* key; // as the store holds it
    bool byDefault;
    const char* onText;
    const char* offText;
};

// Every switch, its key, its default and the texts a save writes.
const Switch kSwitches[] = {
    {&Preferences::prefs_usenotenumbersnotnames, "notenumbersnotnames", true, "1", "0"},
    {&Preferences::prefs_writealwayshilokey, "alwayshilokey", false, "1", "0"},
    {&Preferences::prefs_correctonesamplediff, "correctonesample", false, "1", "0"},
    {&Preferences::prefs_mouseediting, "enablemouseediting", false, "1", "99"},
    {&Preferences::prefs_deleteloopinfos, "deleteloopinfos", false, "1", "0"},
    {&Preferences::prefs_skipextendedparams, "skipextendedparams", false, "1", "0"},
    {&Preferences::prefs_GlobalZonesOverview, "showglobalzonesoverview", false, "1", "0"},
    {&Preferences::prefs_alwayswritepitchkeycenter, "alwayswritepitchkeycenter", false, "1", "0"},
    {&Preferences::prefs_alwaysignorekeyonexport, "alwaysignorekeyonexport", false, "1", "0"},
    {&Preferences::prefs_unifyplugingurumode, "unifyplugingurumode", false, "1", "0"},
    {&Preferences::prefs_alwayssortzones, "alwayssortzonesbeforeexport", false, "1", "0"},
    {&Preferences::prefs_alwaysimportloopinfo, "wavimportalwayswithloopinfos", false, "1", "0"},
    {&Preferences::prefs_ImportDrumMode, "importdrummode", false, "1", "0"},
    {&Preferences::boolSchreibeSMPLBeforeDATA, "smplinstbeforedata", false, "1", "0"},
    {&Preferences::prefs_alwaysupdateloopinfofromwavfiles, "updateloopendinfofromwav", false, "1", "0"},
    {&Preferences::prefs_nowarningfilenew, "nowarningfilenew", false, "1", "0"},
    {&Preferences::prefs_alwaysimportnewloopsfromwav, "alwayimportloopfromwavsfzopen", false, "1", "0"},
    {&Preferences::boolC4isSixty, "c4is60rol", true, "1", "0"},
};

struct Number {
    qint64 Preferences::*setting;
    const char* key;
    qint64 value; // a value the key accepts
};

const Number kNumbers[] = {
    {&Preferences::prefs_importfinetune, "importwavfinetune", 2},
    {&Preferences::prefs_distributeEvenly, "distributesamplesevenly", 6},
    {&Preferences::prefs_ImportFileNewFunction, "importfilenewfunction", 4},
    {&Preferences::prefs_ImportStartValue, "importstartvalue", 128},
    {&Preferences::prefs_ImportStepValue, "importstepvalue", 1},
};

Preferences loaded(const MemoryStore& store)
{
    Preferences p;
    ReadRegistry(p, store);
    return p;
}

// Every switch on but for the dependency chain, which needs its base.
Preferences allOn()
{
    Preferences p;
    for (const auto& s : kSwitches)
        p.*(s.setting) = true;
    return p;
}

} // namespace

TEST(Preferences, EmptyStoreGivesTheDefaults)
{
    MemoryStore store;
    Preferences start;
    start.prefs_ImportFileText = "??_mask";
    ReadRegistry(start, store);
    for (const auto& s : kSwitches)
        EXPECT_EQ(start.*(s.setting), s.byDefault) << s.key;
    for (const auto& n : kNumbers)
        EXPECT_EQ(start.*(n.setting), 0) << n.key;
    EXPECT_TRUE(start.prefs_ImportFileText.isEmpty()) << "the mask is never kept";
}

TEST(Preferences, EverySettingSavesItsTextAndComesBack)
{
    for (bool on : {true, false}) {
        Preferences p = on ? allOn() : Preferences{};
        if (!on)
            for (const auto& s : kSwitches)
                p.*(s.setting) = false;
        for (const auto& n : kNumbers)
            p.*(n.setting) = on ? n.value : 0;
        MemoryStore store;
        WriteRegistry(p, store);
        for (const auto& s : kSwitches)
            EXPECT_EQ(store.entries.value(s.key), on ? s.onText : s.offText) << s.key;
        for (const auto& n : kNumbers)
            EXPECT_EQ(store.entries.value(n.key), QString::number(on ? n.value : 0)) << n.key;
        EXPECT_EQ(store.entries.size(), 23) << "every stored setting, under its lower-cased key";

        const Preferences back = loaded(store);
        for (const auto& s : kSwitches)
            EXPECT_EQ(back.*(s.setting), on) << s.key;
        for (const auto& n : kNumbers)
            EXPECT_EQ(back.*(n.setting), on ? n.value : 0) << n.key;
    }
}

TEST(Preferences, KeysIgnoreLetterCaseAndEmptyKeysAreIgnored)
{
    MemoryStore store;
    store.SaveKeyUserDefaults("C4IS60ROL", "1");
    EXPECT_EQ(store.LoadKeyUserDefaults("c4is60rol"), "1");
    EXPECT_EQ(store.LoadKeyUserDefaults("C4Is60Rol"), "1");
    store.SaveKeyUserDefaults("C4IS60ROL", "0");
    EXPECT_EQ(store.LoadKeyUserDefaults("C4IS60ROL"), "0");
    store.SaveKeyUserDefaults("", "x");
    EXPECT_EQ(store.entries.size(), 1);
    EXPECT_EQ(store.LoadKeyUserDefaults("nothing"), "");
}

TEST(Preferences, DependenciesOnLoad)
{
    const struct {
        const char* what;
        QHash<QString, QString> stored;
        bool hilo, pitchCenter, ignoreKey;
    } cases[] = {
        {"no hi/lo clears both", {{"alwayshilokey", "0"}, {"alwayswritepitchkeycenter", "1"}, {"alwaysignorekeyonexport", "1"}},
         false, false, false},
        {"no pitch center clears ignore", {{"alwayshilokey", "1"}, {"alwayswritepitchkeycenter", "0"}, {"alwaysignorekeyonexport", "1"}},
         true, false, false},
        {"absent hi/lo clears nothing", {{"alwayswritepitchkeycenter", "1"}, {"alwaysignorekeyonexport", "1"}},
         false, true, true},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        store.entries = c.stored;
        const Preferences p = loaded(store);
        EXPECT_EQ(p.prefs_writealwayshilokey, c.hilo) << c.what;
        EXPECT_EQ(p.prefs_alwayswritepitchkeycenter, c.pitchCenter) << c.what;
        EXPECT_EQ(p.prefs_alwaysignorekeyonexport, c.ignoreKey) << c.what;
    }

    MemoryStore unify;
    unify.entries = {{"unifyplugingurumode", "1"}, {"wavimportalwayswithloopinfos", "0"}};
    EXPECT_TRUE(loaded(unify).prefs_alwaysimportloopinfo);
    unify.entries = {{"unifyplugingurumode", "0"}, {"wavimportalwayswithloopinfos", "1"}};
    EXPECT_TRUE(loaded(unify).prefs_alwaysimportloopinfo);

    // The save writes the chain so that it loads the same way.
    Preferences p;
    p.prefs_writealwayshilokey = false;
    p.prefs_alwayswritepitchkeycenter = true;
    p.prefs_alwaysignorekeyonexport = true;
    MemoryStore store;
    WriteRegistry(p, store);
    EXPECT_EQ(store.entries.value("alwaysignorekeyonexport"), "0");
    EXPECT_EQ(store.entries.value("alwayswritepitchkeycenter"), "0");
    EXPECT_TRUE(p.prefs_alwaysignorekeyonexport) << "the save changes no setting";
}

TEST(Preferences, TextsTheKeysDoNotAccept)
{
    // A switch stored as "2" or as garbage stays where the reset left it.
    for (const char* text : {"2", "yes", "1.5", "-1"}) {
        MemoryStore store;
        store.entries = {{"enablemouseediting", text}, {"alwayssortzonesbeforeexport", text}, {"c4is60rol", text}};
        Preferences p;
        p.prefs_alwayssortzones = true;
        p.prefs_mouseediting = true;
        ReadRegistry(p, store);
        EXPECT_TRUE(p.prefs_alwayssortzones) << text << ": a switch outside the reset keeps its value";
        EXPECT_FALSE(p.prefs_mouseediting) << text;
        EXPECT_TRUE(p.boolC4isSixty) << text;
    }
    MemoryStore mouse;
    mouse.entries = {{"enablemouseediting", "0"}};
    Preferences p;
    p.prefs_mouseediting = true;
    ReadRegistry(p, mouse);
    EXPECT_FALSE(p.prefs_mouseediting);

    const struct {
        const char* key;
        const char* text;
        qint64 Preferences::*setting;
        qint64 before, after;
    } numbers[] = {
        {"importstartvalue", "129", &Preferences::prefs_ImportStartValue, 5, 0},
        {"importstartvalue", "0", &Preferences::prefs_ImportStartValue, 5, 0},
        {"importstepvalue", "abc", &Preferences::prefs_ImportStepValue, 5, 0},
        {"importfilenewfunction", "5", &Preferences::prefs_ImportFileNewFunction, 3, 0},
        {"distributesamplesevenly", "7", &Preferences::prefs_distributeEvenly, 3, 0},
        {"importwavfinetune", "3", &Preferences::prefs_importfinetune, 1, 0},
        {"importwavfinetune", "x", &Preferences::prefs_importfinetune, 1, 0},
        {"importfilenewfunction", "", &Preferences::prefs_ImportFileNewFunction, 3, 3},
    };
    for (const auto& c : numbers) {
        MemoryStore store;
        if (*c.text)
            store.entries.insert(c.key, c.text);
        Preferences q;
        q.*(c.setting) = c.before;
        ReadRegistry(q, store);
        EXPECT_EQ(q.*(c.setting), c.after) << c.key << " = " << c.text;
    }
}

TEST(Preferences, ClearedStartValueDoesNotComeBack)
{
    MemoryStore store;
    Preferences p;
    p.prefs_ImportStartValue = 36;
    WriteRegistry(p, store);
    p.prefs_ImportStartValue = 0;
    WriteRegistry(p, store);
    EXPECT_EQ(loaded(store).prefs_ImportStartValue, 0);
}

TEST(Preferences, SurviveARestartThroughQSettings)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/zonaris.ini";
    Preferences p = allOn();
    p.prefs_writealwayshilokey = true;
    p.prefs_distributeEvenly = 4;
    {
        QSettingsStore store(file);
        WriteRegistry(p, store);
        store.sync();
    }
    QSettingsStore again(file);
    Preferences back;
    ReadRegistry(back, again);
    EXPECT_TRUE(back.prefs_mouseediting);
    EXPECT_TRUE(back.prefs_alwaysignorekeyonexport);
    EXPECT_EQ(back.prefs_distributeEvenly, 4);
}

TEST(Preferences, ProductWebsiteIsReadWhenStoredAndNeverWritten)
{
    MemoryStore store;
    EXPECT_EQ(loaded(store).prefs_productwebsite, QStringLiteral("https://zonaris.org"));
    store.entries.insert("productwebsite", "  https://example.net/zonaris  ");
    EXPECT_EQ(loaded(store).prefs_productwebsite, QStringLiteral("https://example.net/zonaris"));
    store.entries.insert("productwebsite", "   ");
    EXPECT_EQ(loaded(store).prefs_productwebsite, QStringLiteral("https://zonaris.org"));

    MemoryStore written;
    WriteRegistry(Preferences{}, written);
    EXPECT_FALSE(written.entries.contains("productwebsite"));
}
