// Opening and writing generated SFZ texts gives exactly what the reader and
// the writer gave before they were made faster. The digests in the reference
// file were taken then; ZONARIS_WRITE_SFZ_REFERENCE=1 writes them anew (only
// ever on purpose, when a change of output is meant).
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"

#include "ScriptedHost.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

// The path is joined at compile time, so ZONARIS_SFZ_DATA has to be a string literal. The same
// file is read by storedDigests() and truncated when the digests are written anew.
const char kReference[] = ZONARIS_SFZ_DATA "/output-identity.txt";

// Each draw is a statement of its own: the operands of one + are evaluated
// in an order the compiler chooses, and the stored digests need one order.
class Gen {
public:
    // One seed fixes the whole run of draws. Each draw moves the shared state on, so adding,
    // dropping or reordering a single one changes everything generated after it and with it the
    // stored digests.
    explicit Gen(quint32 seed) : m_rng(seed) {}

    // Gives 0 to n - 1, so n must be above zero; below(140) - 6, for instance, spans -6 to 133.
    int below(int n) { return static_cast<int>(m_rng.bounded(n)); }
    // Costs one draw whatever the outcome; chance(15) holds for the draws 0 to 14.
    bool chance(int percent) { return below(100) < percent; }
    // The length comes from the array type, so adding an entry to a table changes what the draws
    // pick from it, even for the entries that were there before.
    template <typename T, size_t N>
    const T& pick(const T (&a)[N])
    {
        return a[below(static_cast<int>(N))];
    }

    // In 85 of 100 cases the text comes back unchanged after one draw. Otherwise every character
    // costs a further draw, including those without case such as '<', so the number of draws
    // depends on the length.
    QString anyCase(const QString& s)
    {
        if (!chance(15))
            return s;
        QString out = s;
        for (QChar& c : out)
            if (chance(50))
                c = c.toUpper();
        return out;
    }

    QString blank()
    {
        // Repeated entries are weights: a single space stands three times among nine, so it comes
        // up in a third of the draws. The line-break entries make the next token start on a new
        // line.
        static const char* const kBlanks[] = {" ", " ", " ", "  ", "\t", "\r\n", "\n", "\r", " \r\n"};
        return QString::fromLatin1(pick(kBlanks));
    }

    // Expects the name in lower case, which opcode() sees to. The special names are tested first;
    // whatever none of them catches gets one of the general values at the end.
    QString value(const QString& name)
    {
        static const char* const kNotes[] = {"c4", "C#3", "db5", "a-1", "g9", "e2", "Bb4"};
        static const char* const kLoopModes[] = {"one_shot", "loop_continuous", "no_loop", "loop_sustain", "One_Shot"};
        static const char* const kTriggers[] = {"release", "first", "legato", "attack", "Release"};
        static const char* const kSamples[] = {"Piano C4.wav", "Layer 1\\Note 60.wav", "../up/a.wav",
                                               "sub/dir/b.wav", "*sine", "*noise", "x//y.wav",
                                               "ä ö.wav", "a=b.wav", "Strings/Violin_A3_pp.flac"};
        // Read as UTF-8 since one entry holds umlauts, which Latin-1 would turn into two
        // characters each.
        if (name == QLatin1String("sample"))
            return QString::fromUtf8(pick(kSamples));
        // The ending covers key, lokey and hikey, while pitch_keycenter needs its own test.
        // Numbers run from -6 to 133, so they also fall outside 0 to 127 on both sides.
        if (name.endsWith(QLatin1String("key")) || name == QLatin1String("pitch_keycenter") ||
            name == QLatin1String("sw_last"))
            return chance(30) ? QString::fromLatin1(pick(kNotes)) : QString::number(below(140) - 6);
        if (name == QLatin1String("loop_mode") || name == QLatin1String("loopmode"))
            return QString::fromLatin1(pick(kLoopModes));
        if (name == QLatin1String("trigger"))
            return QString::fromLatin1(pick(kTriggers));
        if (name == QLatin1String("default_path"))
            return chance(50) ? QStringLiteral("Samples\\") : QStringLiteral("../Lib/");
        if (name == QLatin1String("name"))
            return QStringLiteral("Layer %1").arg(below(9));
        // Tenths from 0 to 1 with both ends included, since below(11) reaches 10.
        if (name == QLatin1String("lorand") || name == QLatin1String("hirand"))
            return QString::number(below(11) / 10.0);
        // The name is tested before the chance, so only "end" costs this draw. When the chance
        // fails, "end" goes on to the general values.
        if (name == QLatin1String("end") && chance(20))
            return QStringLiteral("-1");
        // The name no longer counts here, so a numeric opcode may well get "lin" or a fraction.
        // Case 1 gives eighths from -250 to 249.875; case 3 does not pad, so 3 and 7 give "3.7".
        switch (below(6)) {
        case 0:
            return QString::number(below(200) - 100);
        case 1:
            return QString::number((below(4000) - 2000) / 8.0);
        case 2:
            return QString::number(below(100000));
        case 3:
            return QStringLiteral("%1.%2").arg(below(20)).arg(below(1000));
        case 4:
            return QStringLiteral("lin");
        default:
            return QString::number(below(128));
        }
    }

    QString opcode(bool region)
    {
        static const char* const kRegion[] = {
            "sample", "key", "lokey", "hikey", "pitch_keycenter", "lovel", "hivel", "tune", "volume", "pan",
            "transpose", "loop_mode", "loopmode", "loop_start", "loop_end", "loopstart", "loopend", "offset",
            "end", "pitch_keytrack", "ampeg_release", "cutoff", "fil_type", "Ampeg_Attack", "seq_position",
            "amp_velcurve_127", "loop_tune"};
        static const char* const kGroup[] = {
            "sample", "key", "lokey", "hikey", "pitch_keycenter", "lovel", "hivel", "volume", "pan",
            "loop_mode", "lorand", "hirand", "name", "polyphony", "trigger", "sw_last", "locc64", "hicc64",
            "locc1", "ampeg_release", "cutoff", "seq_length", "group"};
        const QString name = QString::fromLatin1(region ? pick(kRegion) : pick(kGroup));
        QString eq = QStringLiteral("=");
        // The temporary array lives only to the end of this statement, which is enough because eq
        // takes a copy of the picked string.
        if (chance(8))
            eq = pick({QStringLiteral(" ="), QStringLiteral("= "), QStringLiteral(" = ")});
        // The value is drawn before the case of the name, and in lower case because the table also
        // holds "Ampeg_Attack". The spelling written out still comes from the table.
        const QString v = value(name.toLower());
        return anyCase(name) + eq + v;
    }

    // The blank behind is drawn before the name, as when the digests were taken.
    QString header(const QString& name)
    {
        const QString gap = blank();
        return anyCase(name) + gap;
    }

    // Likewise the blank behind an opcode.
    QString groupOpcode()
    {
        const QString gap = blank();
        return opcode(false) + gap;
    }

    // The line comments bring their own line break, as otherwise they would swallow whatever is
    // appended next. The block comment closes itself and needs only a blank.
    QString comment()
    {
        switch (below(3)) {
        case 0:
            return QStringLiteral("// note %1\r\n").arg(below(100));
        case 1:
            return QStringLiteral("/* block %1 */ ").arg(below(100));
        default:
            return QStringLiteral("//\n");
        }
    }

    // Builds the text from top to bottom, with the optional parts before and after the groups. A
    // pass over a group may draw zero regions, so a text can end up without any; everything()
    // copes with that.
    QString text()
    {
        QString t;
        if (chance(40))
            t += comment();
        if (chance(30)) {
            const QString octave = chance(30) ? QStringLiteral(" octave_offset=1") : QString();
            const QString path = value(QStringLiteral("default_path"));
            const QString gap = blank();
            t += anyCase(QStringLiteral("<control>")) + gap + QStringLiteral("default_path=") + path + octave +
                 QStringLiteral("\r\n");
        }
        if (chance(10))
            t += QStringLiteral("#define $X 10\r\n");
        if (chance(30)) {
            t += header(QStringLiteral("<global>"));
            // The count is drawn once in the loop's start value. Drawn in the condition, it would
            // be drawn again on every pass.
            for (int i = below(4); i > 0; --i)
                t += groupOpcode();
        }
        // With neither <control> nor <global> drawn, this opcode stands before every header;
        // otherwise it follows the opcodes of the last one.
        if (chance(10))
            t += QStringLiteral("loose_opcode=1\r\n");
        const int groups = 1 + below(5);
        for (int g = 0; g < groups; ++g) {
            if (chance(15)) {
                t += header(QStringLiteral("<master>"));
                for (int i = below(3); i > 0; --i)
                    t += groupOpcode();
            }
            // Only the first group can lose its header, in 15 of 100 cases, so that regions also
            // appear with no <group> before them. Later groups skip this draw.
            if (g > 0 || chance(85)) {
                t += anyCase(QStringLiteral("<group>"));
                // The name sits in a line comment, sometimes with an equals sign in it that is no
                // opcode. The line break added below ends the comment and must stay, or the
                // group's opcodes would become part of it.
                if (chance(50))
                    t += QStringLiteral(" // Group name %1").arg(g) + (chance(20) ? QStringLiteral(" a = b") : QString());
                t += QStringLiteral("\r\n");
                for (int i = below(6); i > 0; --i)
                    t += groupOpcode();
                if (chance(10))
                    t += comment();
            }
            // Up to 11 regions with up to 13 opcodes each. Names are drawn independently, so one
            // region can hold the same opcode twice or both spellings of a loop opcode.
            for (int r = below(12); r > 0; --r) {
                const QString gap = chance(80) ? QStringLiteral(" ") : blank();
                t += anyCase(QStringLiteral("<region>")) + gap;
                for (int i = below(14); i > 0; --i) {
                    const QString after = chance(85) ? QStringLiteral(" ") : blank();
                    t += opcode(true) + after;
                }
                if (chance(10))
                    t += comment();
                t += chance(80) ? QStringLiteral("\r\n") : blank();
            }
        }
        if (chance(15))
            t += QStringLiteral("<effect>\r\ntype=reverb\r\n");
        if (chance(5))
            t += QStringLiteral("<curve>curve_index=7 v000=0 v127=1\r\n");
        return t;
    }

private:
    QRandomGenerator m_rng;
};

// Flattens the instrument into labelled text, groups and zones in their stored order. Labels,
// field order and separators all go into the digest, so even renaming a label here calls for a new
// reference.
void dumpInstrument(QString& out, const Instrument& in)
{
    // Floating-point values are written with Qt's default of six significant digits; smaller
    // differences do not reach the digest.
    auto num = [&](const char* name, auto v) { out += QLatin1String(name) + u'=' + QString::number(v) + u'|'; };
    // Null and empty strings are kept apart: a null one shows as "<null>", an empty one as nothing
    // after the equals sign.
    auto str = [&](const char* name, const QString& v) {
        out += QLatin1String(name) + u'=' + (v.isNull() ? QStringLiteral("<null>") : v) + u'|';
    };
    for (const mp_Groups& g : in.mapGroups) {
        out += QStringLiteral("\nG|");
        str("Name", g.Name);
        num("VeloLow", g.VeloLow);
        num("VeloHigh", g.VeloHigh);
        num("Volume", g.Volume);
        num("Pan", g.Pan);
        num("Voices", g.Voices);
        num("Release", int(g.TriggerOnRelease));
        str("Ext", g.ExtendedParameters);
        num("swlast", g.sw_last_notenr);
        num("swcc", g.sw_controllernr);
        num("swlo", g.sw_controllerlow);
        num("swhi", g.sw_controllerhigh);
        num("KeyLow", g.KeyLow);
        num("KeyHi", g.KeyHi);
        str("lorand", g.lorand);
        str("hirand", g.hirand);
    }
    for (const mp_Zones& z : in.ZoneSamples) {
        out += QStringLiteral("\nZ|");
        str("Samplename", z.Samplename);
        num("RootKey", z.RootKey);
        num("KeyLow", z.KeyLow);
        num("KeyHigh", z.KeyHigh);
        num("VeloLow", z.VeloLow);
        num("VeloHigh", z.VeloHigh);
        num("Group", z.GroupNumber);
        num("Tune", z.TuneOffset);
        num("Semi", z.SemitoneOffset);
        num("Const", int(z.ConstantPitch));
        num("OneShot", int(z.OneShot));
        num("Volume", z.Volume);
        num("pan", z.pan);
        str("path", z.pathtosample);
        str("Ext", z.ExtendedParameters);
        num("ls", z.loopstart);
        num("le", z.loopend);
        num("ss", z.Samplestart);
        num("se", z.Sampleend);
        num("lt", z.looptune);
    }
    out += QStringLiteral("\nA|");
    // The kept sections as the instrument text held them when the digests
    // were taken: behind the opcodes that stood before every header.
    QString global = in.GlobalAdditionals;
    for (const SfzKeptSection& k : in.keptSfzSections)
        global += k.text;
    str("Global", global);
    str("Offset", in.offsetPath());
    str("Original", in.OriginalSFZFileText);
    str("OriginalPath", in.OriginalSFZPath);
    // Joined with a control character, so that names containing spaces or commas cannot run into
    // each other unnoticed.
    str("Names", in.GruppenNamenNurBeimImport.join(u'\x1f'));
    num("Unsupported", int(in.KeinSpeichernDaUnsupportedParams));
}

// Everything the reader leaves and the writer makes of one text.
QString everything(const QString& text)
{
    // Declared before the instrument that holds its address, so it is destroyed after it.
    ScriptedHost host;
    Instrument in(&host);
    Preferences prefs;
    // The first word records whether the text was accepted, and digest() counts the loaded texts
    // by it, so it has to stay at the very start.
    QString out = OpenSFZText(in, QStringLiteral("/nonexistent/Library/Piano.sfz"), text, prefs)
                      ? QStringLiteral("loaded")
                      : QStringLiteral("refused");
    dumpInstrument(out, in);
    out += QStringLiteral("\nM|") + host.messages.join(u'\x1f') + host.messageExplanations.join(u'\x1f');
    // Without zones the writer is not run; the digest then covers the reader's result and messages
    // alone.
    if (in.ZoneSamples.empty())
        return out;
    // Variant 0 sets note numbers only, 1 turns them off, 2 adds the two "always" settings and 3
    // the unify mode. All calls share one instrument, so a change left behind by one would show in
    // the next, and their order is part of the result.
    for (int variant = 0; variant < 4; ++variant) {
        Preferences p;
        p.prefs_usenotenumbersnotnames = variant != 1;
        p.prefs_writealwayshilokey = variant == 2;
        p.prefs_alwayswritepitchkeycenter = variant == 2;
        p.prefs_unifyplugingurumode = variant == 3;
        out += QStringLiteral("\nT%1|").arg(variant) + SFZTextOnly(in, p, QString(), -1);
        out += QStringLiteral("\nF%1|").arg(variant) + SFZTextOnly(in, p, QStringLiteral("/tmp/Other.sfz"), -1);
    }
    out += QStringLiteral("\nG0|") + SFZTextOnly(in, prefs, QString(), 0);
    out += QStringLiteral("\nS|") + SaveSFZFile(in, prefs, QString(), -1);
    return out;
}

// The writer on an instrument made directly, with values no file gave.
QString writtenModel(Gen& gen)
{
    ScriptedHost host;
    Instrument in(&host);
    static const char* const kTexts[] = {"", " ampeg_release=0.4", " a=  b", " x=", " =y", "  two  blanks=1",
                                         " lokey=3", "\r\n cutoff=100\r\n res=2", " v=a= b", " \t t=1"};
    static const char* const kNames[] = {"Piano.wav", "Layer 1/a b.wav", "x//y.wav", "*sine", " lead.wav",
                                         "sub/=.wav", "ä.wav", "a= b.wav", "end="};
    static const char* const kFolders[] = {"/nonexistent/Lib/", "/nonexistent/Lib/Sub/", "", "/nonexistent/../x/"};
    const int groups = 1 + gen.below(4);
    for (int g = 0; g < groups; ++g) {
        mp_Groups gr = Instrument::defaultGroup();
        gr.Name = gen.chance(70) ? QStringLiteral("Group = %1").arg(g) : QString();
        // Low and high ends are drawn independently, so a range may be reversed, say 90 to 20. The
        // same goes for the zones' keys and velocities.
        gr.VeloLow = gen.below(128);
        gr.VeloHigh = gen.below(128);
        gr.Volume = (gen.below(200) - 100) / 4.0;
        gr.Pan = gen.below(3) * 12.5;
        gr.Voices = gen.below(3);
        gr.TriggerOnRelease = gen.chance(20);
        // Runs from -2 to 127, so negative values occur too.
        gr.sw_last_notenr = gen.below(130) - 2;
        gr.sw_controllernr = gen.chance(30) ? gen.below(128) : -1;
        gr.sw_controllerlow = gen.below(128);
        gr.sw_controllerhigh = gen.below(128);
        gr.lorand = gen.chance(30) ? QStringLiteral("0.25") : QString();
        gr.hirand = gen.chance(30) ? QStringLiteral(" 0.5 ") : QString();
        gr.ExtendedParameters = QString::fromLatin1(gen.pick(kTexts));
        in.mapGroups.push_back(gr);
    }
    for (int i = 1 + gen.below(30); i > 0; --i) {
        mp_Zones z;
        z.Samplename = QString::fromUtf8(gen.pick(kNames));
        z.pathtosample = QString::fromLatin1(gen.pick(kFolders));
        z.RootKey = gen.below(130) - 1;
        z.KeyLow = gen.below(128);
        z.KeyHigh = gen.below(128);
        z.VeloLow = gen.below(128);
        z.VeloHigh = gen.below(128);
        // One more value than there are groups: with two groups it is 0, 1 or 2.
        z.GroupNumber = gen.below(groups + 1);
        z.TuneOffset = gen.below(201) - 100;
        z.SemitoneOffset = gen.chance(20) ? gen.below(255) - 127 : 0;
        z.ConstantPitch = gen.chance(10);
        z.OneShot = gen.chance(20);
        // Sevenths, and thirds for the pan, mostly have no finite decimal form, so the digests
        // also depend on how the writer rounds. The draw for the number happens only when the
        // chance holds.
        z.Volume = gen.chance(50) ? (gen.below(1000) - 500) / 7.0 : 0;
        z.pan = gen.chance(50) ? (gen.below(200) - 100) / 3.0 : 0;
        z.ExtendedParameters = QString::fromLatin1(gen.pick(kTexts));
        // The four positions can each be -1, and start and end are unrelated, so an end may lie
        // before its start.
        z.loopstart = gen.below(3) - 1;
        z.loopend = gen.below(100000) - 1;
        z.Samplestart = gen.below(5) - 1;
        z.Sampleend = gen.below(100000) - 1;
        z.looptune = gen.chance(5) ? gen.below(20) : 0;
        in.ZoneSamples.push_back(z);
    }
    if (gen.chance(50))
        in.setOffsetPath(QStringLiteral("Samples"));
    in.GlobalAdditionals = gen.chance(30) ? QStringLiteral("loose=1\r\n<effect>\r\n type=x\r\n") : QString();
    QString out;
    for (int variant = 0; variant < 3; ++variant) {
        Preferences p;
        p.prefs_usenotenumbersnotnames = variant != 1;
        p.prefs_unifyplugingurumode = variant == 2;
        p.prefs_deleteloopinfos = variant == 1;
        out += QStringLiteral("\nT%1|").arg(variant) + SFZTextOnly(in, p, QString(), -1);
        out += QStringLiteral("\nF%1|").arg(variant) + SFZTextOnly(in, p, QStringLiteral("/tmp/Other.sfz"), -1);
    }
    return out;
}

// Also the number of entries the reference file must hold; changing it means writing that file
// anew.
constexpr int kCases = 400;

// One generator feeds both halves: first the text that is read and written back, then the directly
// made model. The caller may pass a counter, raised for each text that loaded.
QString digest(int seed, int* loaded = nullptr)
{
    Gen gen(static_cast<quint32>(seed));
    const QString text = gen.text();
    QString all = everything(text);
    if (loaded && all.startsWith(QLatin1String("loaded")))
        ++*loaded;
    all += writtenModel(gen);
    // Cut to 24 hex digits, which is 96 bits, to keep the reference file short.
    return QString::fromLatin1(
        QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// A file that cannot be opened gives an empty map, which the test's size check turns into a
// failure. Lines without exactly two parts are skipped, among them the empty piece behind the last
// line break; of two lines for one seed the later wins.
std::map<int, QString> storedDigests()
{
    std::map<int, QString> out;
    QFile f(QString::fromUtf8(kReference));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            out[parts[0].toInt()] = QString::fromLatin1(parts[1]);
    }
    return out;
}

} // namespace

TEST(SfzOutputIdentity, GeneratedTextsOpenAndWriteAsBefore)
{
    // Ends as skipped, since nothing was compared in such a run. The line format, seed, one space
    // and digest, must match what storedDigests() splits.
    if (qEnvironmentVariableIntValue("ZONARIS_WRITE_SFZ_REFERENCE") == 1) {
        QFile f(QString::fromUtf8(kReference));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int seed = 1; seed <= kCases; ++seed)
            f.write(QByteArray::number(seed) + ' ' + digest(seed).toLatin1() + '\n');
        GTEST_SKIP() << "reference written";
    }
    const std::map<int, QString> stored = storedDigests();
    // Stops here when the file is missing or incomplete, before any digest is computed.
    ASSERT_EQ(stored.size(), static_cast<size_t>(kCases));
    int loaded = 0;
    for (int seed = 1; seed <= kCases; ++seed) {
        const auto it = stored.find(seed);
        ASSERT_NE(it, stored.end()) << seed;
        // Goes on after a mismatch, so one run shows all seeds that differ. The text in the
        // message is built again by a fresh generator with the same seed, which gives the same
        // text as inside digest().
        EXPECT_EQ(digest(seed, &loaded), it->second) << "seed " << seed << ":\n" << Gen(static_cast<quint32>(seed)).text().toStdString();
    }
    // Most texts load, so that the writer runs on them too.
    EXPECT_GT(loaded, kCases * 3 / 4);
}
