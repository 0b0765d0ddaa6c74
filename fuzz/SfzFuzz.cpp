// Feeds arbitrary text to the SFZ reader (decoded as a file is: UTF-8, else
// Windows-1252), writes what it read and reads that again. Besides "no
// crash, no sanitizer report" it checks that every zone names a group after
// each open, that a save loses or changes no zone (keys, velocities, sample,
// loop points, text) without naming it, that the save of the saved text is
// that text again and that no input is slow.
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "model/Host.h"
#include "model/Instrument.h"
#include "model/TextDecoding.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The texts of the input being run, shown when a check fails.
QString g_written, g_rewritten, g_third;

// Control characters made visible.
QByteArray shown(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += c.unicode() < 0x20 && c != u'\n' ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
    return out.toUtf8();
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "sfz fuzz: %s\n--- saved:\n%s\n--- saved again:\n%s\n--- and again:\n%s\n", what,
                     shown(g_written).constData(), shown(g_rewritten).constData(), shown(g_third).constData());
        __builtin_trap();
    }
}

bool groupsValid(const Instrument& in)
{
    if (in.mapGroups.empty())
        return false;
    for (const mp_Zones& z : in.ZoneSamples)
        if (z.GroupNumber < 0 || z.GroupNumber >= static_cast<qint64>(in.mapGroups.size()))
            return false;
    return true;
}

// A sample path with a blank somewhere before an "=", or a directive behind
// a blank, cannot stand in an SFZ text: every reader ends the value at that
// blank ("sample=Kick vel=1.wav" is the opcodes sample and vel). A save names
// it where no defined name carries it; such an instrument is not compared.
bool writableNames(const Instrument& in)
{
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i) {
        const QString path = in.GetCompleteSamplePath(i);
        const qsizetype eq = path.lastIndexOf(u'=');
        for (qsizetype k = 0; k < path.size(); ++k)
            if (path[k].isSpace() && (k < eq || sfzDirectiveNameLength(QStringView(path).mid(k + 1)) > 0))
                return false;
    }
    return true;
}

// A "/*" anywhere in a value, with a "*/" anywhere behind it in the file,
// cannot read back: the reopen takes all between for a comment, in every
// reader. A save warns about it; such an instrument is not compared. The
// writer's own text holds no such comment.
class BlockComments : public SfzLineSink {
public:
    BlockComments() { wantsPassedOver = true; }
    void line(QStringView) override {}
    void passedOver(SfzPassedOver kind, qsizetype, qsizetype) override
    {
        found = found || kind == SfzPassedOver::BlockComment;
    }
    bool found = false;
};

bool writableTexts(const QString& written)
{
    BlockComments comments;
    normaliseSfzInto(written, true, comments);
    return !comments.found;
}

// The zones a save writes: those with a sample name.
std::vector<qint64> writtenZones(const Instrument& in)
{
    std::vector<qint64> out;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i)
        if (!in.ZoneSamples[static_cast<size_t>(i)].Samplename.isEmpty())
            out.push_back(i);
    return out;
}

// A path as the system resolves it: "a//b" is "a/b", and ".." at the root is
// the root, which QDir::cleanPath leaves standing.
QString resolvedPath(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    while (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
    return clean;
}

void checkSameZones(const Instrument& a, const Instrument& b)
{
    check(a.mapGroups.size() == b.mapGroups.size(), "group count changed");
    const std::vector<qint64> kept = writtenZones(a);
    check(kept.size() == b.ZoneSamples.size(), "zone count changed");
    for (size_t j = 0; j < kept.size(); ++j) {
        const mp_Zones& x = a.ZoneSamples[static_cast<size_t>(kept[j])];
        const mp_Zones& y = b.ZoneSamples[j];
        check(x.GroupNumber == y.GroupNumber, "zone moved to another group");
        check(x.KeyLow == y.KeyLow && x.KeyHigh == y.KeyHigh && x.RootKey == y.RootKey, "keys changed");
        check(x.VeloLow == y.VeloLow && x.VeloHigh == y.VeloHigh, "velocities changed");
        check(x.loopstart == y.loopstart && x.loopend == y.loopend, "loop points changed");
        // The same file.
        const QString before = resolvedPath(a.GetCompleteSamplePath(kept[j]));
        const QString after = resolvedPath(b.GetCompleteSamplePath(static_cast<qint64>(j)));
        if (before != after)
            std::fprintf(stderr, "sample %s became %s\n", shown(before).constData(), shown(after).constData());
        check(before == after, "sample changed");
        if (x.ExtendedParameters.simplified() != y.ExtendedParameters.simplified())
            std::fprintf(stderr, "zone text [%s] became [%s]\n", shown(x.ExtendedParameters).constData(),
                         shown(y.ExtendedParameters).constData());
        check(x.ExtendedParameters.simplified() == y.ExtendedParameters.simplified(), "zone text changed");
    }
    for (size_t g = 0; g < a.mapGroups.size(); ++g)
        check(a.mapGroups[g].Name == b.mapGroups[g].Name, "group name changed");
}

// With SFZ_FUZZ_SHOW set, what an open read: for looking at one input.
void show(const Instrument& in, const char* label)
{
    if (!std::getenv("SFZ_FUZZ_SHOW"))
        return;
    std::fprintf(stderr, "--- %s: %zu groups\n", label, in.mapGroups.size());
    for (size_t g = 0; g < in.mapGroups.size(); ++g)
        std::fprintf(stderr, "group %zu [%s] text [%s]\n", g, shown(in.mapGroups[g].Name).constData(),
                     shown(in.mapGroups[g].ExtendedParameters).constData());
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i) {
        const mp_Zones& z = in.ZoneSamples[static_cast<size_t>(i)];
        std::fprintf(stderr, "zone %lld group %lld sample [%s] keys %lld-%lld root %lld vel %lld-%lld text [%s]\n",
                     static_cast<long long>(i), static_cast<long long>(z.GroupNumber),
                     shown(in.GetCompleteSamplePath(i)).constData(), static_cast<long long>(z.KeyLow),
                     static_cast<long long>(z.KeyHigh), static_cast<long long>(z.RootKey),
                     static_cast<long long>(z.VeloLow), static_cast<long long>(z.VeloHigh),
                     shown(z.ExtendedParameters).constData());
    }
    std::fprintf(stderr, "instrument text [%s]\n", shown(in.GlobalAdditionals).constData());
    for (const SfzKeptSection& k : in.keptSfzSections)
        std::fprintf(stderr, "kept group %lld before region %lld%s%s [%s] comments [%s]\n",
                     static_cast<long long>(k.group), static_cast<long long>(k.regionsBefore),
                     k.beforeControl ? " before control" : "", k.asWritten ? " as written" : "",
                     shown(k.text).constData(), shown(k.commentsBefore).constData());
}

// The messages a save shows; named: whether it named a value, zone or
// group that reads back otherwise, beyond the zones without a sample that
// are never written.
class Messages : public Host {
public:
    void showMessage(const QString& text, const QString& explanation) override
    {
        shown << text + u'\n' + explanation;
        if (!text.startsWith(QLatin1String("Some sample names, folders, extra opcode texts")))
            return;
        for (const QString& line : explanation.split(u'\n', Qt::SkipEmptyParts))
            named = named || !line.endsWith(QLatin1String(": has no sample, left out"));
    }
    // Closed unanswered: the path question then takes the relative path,
    // as the text-only run whose text is compared does.
    int ask(const QString&, const QStringList&, const QString&) override { return -1; }
    QStringList shown;
    bool named = false;
};

QString g_path; // an instrument file in a folder that exists, so that paths are relative

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    static QTemporaryDir dir;
    g_path = QDir(dir.path()).filePath(QStringLiteral("fuzz.sfz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // CPU time, not wall time: a loaded machine must not fail a quick input.
    const std::clock_t started = std::clock();
    g_written.clear();
    const QString text = decodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Preferences prefs;

    Instrument first;
    if (OpenSFZText(first, g_path, text, prefs)) {
        show(first, "open");
        check(groupsValid(first), "zone without group after the open");
        const QString written = SFZTextOnly(first, prefs, g_path, -1);
        g_written = written;
        // A save reads its own text back and compares: under the sanitizers
        // too. What it names as reading back otherwise is not compared.
        Messages messages;
        {
            Instrument saving = first;
            saving.setHost(&messages);
            SaveSFZFile(saving, prefs, g_path, -1);
            if (std::getenv("SFZ_FUZZ_SHOW"))
                for (const QString& m : messages.shown)
                    std::fprintf(stderr, "save says: %s\n", shown(m).constData());
        }
        g_rewritten.clear();
        g_third.clear();
        // Zones without a sample are not written; a text of headers alone
        // loads nothing.
        if (!writtenZones(first).empty() && !messages.named && writableNames(first) && writableTexts(written)) {
            // The saved text reopens with every zone, and its unedited save
            // writes the very same text; so does the save of that.
            QString saved = written;
            for (int round = 0; round < 2; ++round) {
                Instrument again;
                check(OpenSFZText(again, g_path, saved, prefs), "saved text does not open");
                show(again, "reopen");
                check(groupsValid(again), "zone without group after the reopen");
                checkSameZones(first, again);
                const QString next = SFZTextOnly(again, prefs, g_path, -1);
                (round == 0 ? g_rewritten : g_third) = next;
                check(next == saved, "the save of the saved text differs from it");
                saved = next;
            }
        }
    }
    // A short text may stand for a long one (a group's value in each of its
    // regions): the time allowed grows with what was written too.
    const qint64 handled = std::max<qint64>(static_cast<qint64>(size), g_written.size());
    const qint64 allowedMs = 1000 * (1 + handled / 65536);
    const qint64 usedMs = static_cast<qint64>(std::clock() - started) * 1000 / CLOCKS_PER_SEC;
    check(usedMs <= allowedMs, "slow input");
    return 0;
}
