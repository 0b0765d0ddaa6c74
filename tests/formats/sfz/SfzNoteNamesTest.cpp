// Note names in SFZ text are read and written as players read them, c4
// being 60, whichever octave naming the editor shows; their octave is a
// whole number as players read one.
#include "SfzOpenAndSave.h"

#include <QTemporaryDir>

namespace {

// The keys each zone opens with, as its fields show them, and its group's
// keyswitch; "no note" for a zone no note plays.
QStringList shownKeys(const Instrument& in)
{
    QStringList out;
    for (const mp_Zones& z : in.ZoneSamples) {
        if (in.playsOnNoNote(z)) {
            out << QStringLiteral("no note");
            continue;
        }
        QString keys = QStringLiteral("%1-%2 r%3").arg(z.KeyLow).arg(z.KeyHigh).arg(z.RootKey);
        const qint64 sw = in.mapGroups[static_cast<size_t>(z.GroupNumber)].sw_last_notenr;
        if (sw >= 0)
            keys += QStringLiteral(" sw %1").arg(sw);
        out << keys;
    }
    return out;
}

// The keys each region of a text plays from, as another player reads it,
// and its keyswitch.
QStringList playedKeysOf(const QString& text)
{
    return sfzeffective::eachRegion(text, [](const sfzeffective::Opcodes& r) {
        if (r.value(QStringLiteral("(notes)")) == QLatin1String("none"))
            return QStringLiteral("no note");
        QString keys = sfzeffective::playedKeys(r);
        if (r.contains(QStringLiteral("sw_last")))
            keys += QStringLiteral(" sw ") + r.value(QStringLiteral("sw_last"));
        return keys;
    });
}

struct Shown {
    ScriptedHost host;
    Instrument in{&host};
};

// Opened with the editor showing note 60 as "c4" (c4is60) or as "c3".
std::unique_ptr<Shown> openShown(bool c4is60, const QString& path, const QString& text)
{
    RootkeyNameConv::FillNoteListAtStart(c4is60);
    auto o = std::make_unique<Shown>();
    EXPECT_TRUE(OpenSFZText(o->in, path, text, Preferences{})) << text.toStdString();
    return o;
}

struct NoteCase {
    const char* text;
    QStringList shown;  // the zones' keys, as shownKeys gives them
    QStringList played; // what players play from the text, as playedKeysOf gives it
};

// Each case at each level a key opcode can stand at, opened under both
// namings of the octaves, saved with numbers and with note names, opened
// again: the fields, what the saved text plays and the save's silence.
void checkUnderBothNamings(const QString& file, const NoteCase& c)
{
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(playedKeysOf(text), c.played) << c.text;
    for (const bool c4is60 : {true, false}) {
        for (const bool names : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (c4is60 ? " | C4 = 60" : " | C3 = 60") +
                         (names ? " | names written" : " | numbers written"));
            auto o = openShown(c4is60, file, text);
            EXPECT_EQ(shownKeys(o->in), c.shown);
            if (!c.shown.contains(QStringLiteral("no note"))) {
                EXPECT_TRUE(o->host.originalSfzShown.isEmpty())
                    << "nothing to report\n" << o->host.originalSfzShown.value(0).toStdString();
            }
            Preferences prefs;
            prefs.prefs_usenotenumbersnotnames = !names;
            o->host.messages.clear();
            const QString saved = SaveSFZFile(o->in, prefs, file, -1);
            EXPECT_EQ(o->host.messages, QStringList()) << saved.toStdString();
            EXPECT_EQ(playedKeysOf(saved), c.played) << saved.toStdString();
            auto again = openShown(c4is60, file, saved);
            EXPECT_EQ(shownKeys(again->in), c.shown) << saved.toStdString();
        }
    }
    RootkeyNameConv::FillNoteListAtStart(true);
}

} // namespace

TEST(SfzNoteNames, ReadAndWrittenAsPlayersReadThemWhateverTheEditorShows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const NoteCase cases[] = {
        {"<region> sample=a.wav key=c4", {"60-60 r60"}, {"60-60 r60"}},
        {"<region> sample=a.wav lokey=c3 hikey=B3 pitch_keycenter=f#3", {"48-59 r54"}, {"48-59 r54"}},
        {"<group> lokey=c3 hikey=b3 pitch_keycenter=eb3\n<region> sample=a.wav", {"48-59 r51"}, {"48-59 r51"}},
        {"<master> key=a4\n<group>\n<region> sample=a.wav", {"69-69 r69"}, {"69-69 r69"}},
        {"<global> pitch_keycenter=g4\n<region> sample=a.wav lokey=c4 hikey=c5", {"60-72 r67"}, {"60-72 r67"}},
        {"<region> sample=a.wav key=c-1\n<region> sample=b.wav key=g9", {"0-0 r0", "127-127 r127"},
         {"0-0 r0", "127-127 r127"}},
        {"<group> sw_last=c2\n<region> sample=a.wav key=60", {"60-60 r60 sw 36"}, {"60-60 r60 sw 36"}},
        {"<master> sw_last=d2\n<group>\n<region> sample=a.wav key=60", {"60-60 r60 sw 38"}, {"60-60 r60 sw 38"}},
        {"<global> sw_last=e2\n<group>\n<region> sample=a.wav key=60", {"60-60 r60 sw 40"}, {"60-60 r60 sw 40"}},
        // A region's own keyswitch stays its text.
        {"<region> sample=a.wav key=60 sw_last=c\u266F2", {"60-60 r60"}, {"60-60 r60 sw 37"}},
    };
    for (const NoteCase& c : cases)
        checkUnderBothNamings(file, c);
}

// The octave is read as players read a whole number: blanks around it, one
// sign, leading zeros. A flat is a lower-case "b" on d, e, g, a and b, a
// sharp is on c, d, f, g and a.
TEST(SfzNoteNames, OctavesAsPlayersReadThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    const NoteCase cases[] = {
        {"<region> sample=a.wav key=c04", {"60-60 r60"}, {"60-60 r60"}},
        {"<region> sample=a.wav key=c+4", {"60-60 r60"}, {"60-60 r60"}},
        {"<region> sample=a.wav key=C 4", {"60-60 r60"}, {"60-60 r60"}},
        {"<region> sample=a.wav key=F#\t4", {"66-66 r66"}, {"66-66 r66"}},
        {"<region> sample=a.wav key=d-0", {"14-14 r14"}, {"14-14 r14"}},
        {"<region> sample=a.wav lokey=c 3 hikey=c+5", {"48-72 r60"}, {"48-72 r60"}},
        {"<group> lokey=c 3\n<region> sample=a.wav", {"48-127 r60"}, {"48-127 r60"}},
        {"<master> hikey=b 3\n<group>\n<region> sample=a.wav lokey=c003", {"48-59 r60"}, {"48-59 r60"}},
        {"<region> sample=a.wav lokey=60 hikey=72 pitch_keycenter=g+4", {"60-72 r67"}, {"60-72 r67"}},
        {"<global> pitch_keycenter=g+4\n<region> sample=a.wav lokey=60 hikey=72", {"60-72 r67"}, {"60-72 r67"}},
        {"<group> sw_last=c 2\n<region> sample=a.wav key=60", {"60-60 r60 sw 36"}, {"60-60 r60 sw 36"}},
        {"<master> sw_last=c-01\n<group>\n<region> sample=a.wav key=60", {"60-60 r60 sw 0"}, {"60-60 r60 sw 0"}},
        {"<region> sample=a.wav key=Bb4", {"70-70 r70"}, {"70-70 r70"}},
        // Names players read as no note.
        {"<region> sample=a.wav key=DB4", {"no note"}, {"no note"}},
        {"<region> sample=a.wav key=e#4", {"no note"}, {"no note"}},
        {"<region> sample=a.wav key=c 4 5", {"no note"}, {"no note"}},
        {"<region> sample=a.wav key=c+-4", {"no note"}, {"no note"}},
        {"<region> sample=a.wav key=g#9", {"no note"}, {"no note"}},
        {"<group> hikey=c99999999999\n<region> sample=a.wav", {"no note"}, {"no note"}},
    };
    for (const NoteCase& c : cases)
        checkUnderBothNamings(file, c);
}

TEST(SfzNoteNames, KeysWrittenAsNamesAreThePlayersNamesWhateverTheEditorShows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("i.sfz"));
    auto o = openShown(false, file, QStringLiteral("<region> sample=a.wav lokey=48 hikey=59 pitch_keycenter=54"));
    Preferences prefs;
    prefs.prefs_usenotenumbersnotnames = false;
    const QString saved = SaveSFZFile(o->in, prefs, file, -1);
    EXPECT_TRUE(saved.contains(QStringLiteral("key=f#3 hikey=b3 lokey=c3"))) << saved.toStdString();
    RootkeyNameConv::FillNoteListAtStart(true);
}
