// Feeds arbitrary text to the SFZ reader, writes what it read and reads that
// again. Besides "no crash, no sanitizer report" it checks that every zone
// names a group after each open, that a save loses or changes no zone, that
// the saved text is a fixed point and that no input is slow.
#include "formats/sfz/SfzNormaliser.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzWriter.h"
#include "model/Instrument.h"
#include "model/TextDecoding.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// The texts of the input being run, shown when a check fails.
QString g_written, g_rewritten;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "sfz fuzz: %s\n--- saved:\n%s\n--- saved again:\n%s\n", what,
                     qPrintable(g_written), qPrintable(g_rewritten));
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

// The zones a save writes: those with a sample name.
std::vector<qint64> writtenZones(const Instrument& in)
{
    std::vector<qint64> out;
    for (qint64 i = 0; i < static_cast<qint64>(in.ZoneSamples.size()); ++i)
        if (!in.ZoneSamples[static_cast<size_t>(i)].Samplename.isEmpty())
            out.push_back(i);
    return out;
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
        if (a.GetCompleteSamplePath(kept[j]) != b.GetCompleteSamplePath(static_cast<qint64>(j)))
            std::fprintf(stderr, "sample %s became %s\n", qPrintable(a.GetCompleteSamplePath(kept[j])),
                         qPrintable(b.GetCompleteSamplePath(static_cast<qint64>(j))));
        check(a.GetCompleteSamplePath(kept[j]) == b.GetCompleteSamplePath(static_cast<qint64>(j)),
              "sample changed");
        check(x.ExtendedParameters.simplified() == y.ExtendedParameters.simplified(), "zone text changed");
    }
}

// What a player makes of a text, read with the reader's own line split:
// every region with the opcodes that apply to it from its group and its
// own line ("key" standing for its three keys, default_path joined to the
// sample), one region a line. Opcodes outside a group or region reach none.
QString meaning(const QString& text)
{
    enum class Section { Other, Control, Group, Region };
    const QStringList lines = normaliseSfz(text).text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList out;
    QMap<QString, QString> group, region;
    QString defaultPath;
    Section section = Section::Other;
    auto set = [](QMap<QString, QString>& into, const QString& name, const QString& value) {
        if (name == QLatin1String("key")) {
            into[QStringLiteral("lokey")] = into[QStringLiteral("hikey")] = into[QStringLiteral("pitch_keycenter")] =
                value;
        } else {
            into[name] = value;
        }
    };
    auto finishRegion = [&] {
        if (section != Section::Region)
            return;
        QMap<QString, QString> all = group;
        for (auto i = region.cbegin(); i != region.cend(); ++i)
            all[i.key()] = i.value();
        QString& sample = all[QStringLiteral("sample")];
        if (!Instrument::isGeneratorName(sample))
            sample = QString(defaultPath + sample).replace(u'\\', u'/');
        QStringList words;
        for (auto i = all.cbegin(); i != all.cend(); ++i)
            words << i.key() + u'=' + i.value();
        out << words.join(u' ');
    };
    for (const QString& line : lines) {
        if (line.startsWith(u'<')) {
            finishRegion();
            if (line == QLatin1String("<control>")) {
                section = Section::Control;
                defaultPath.clear();
            } else if (line == QLatin1String("<group>")) {
                section = Section::Group;
                group.clear();
            } else if (line == QLatin1String("<region>")) {
                section = Section::Region;
                region.clear();
            } else {
                section = Section::Other;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        switch (section) {
        case Section::Control:
            if (name == QLatin1String("default_path"))
                defaultPath = value;
            break;
        case Section::Group: set(group, name, value); break;
        case Section::Region: set(region, name, value); break;
        case Section::Other: break;
        }
    }
    finishRegion();
    return out.join(u'\n');
}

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
    QElapsedTimer timer;
    timer.start();
    const QString text = decodeTextFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Preferences prefs;

    Instrument first;
    if (OpenSFZText(first, g_path, text, prefs)) {
        check(groupsValid(first), "zone without group after the open");
        const QString written = SFZTextOnly(first, prefs, g_path, -1);
        g_written = written;
        g_rewritten.clear();
        // Zones without a sample are not written; a text of headers alone
        // loads nothing.
        if (!writtenZones(first).empty()) {
            Instrument second;
            check(OpenSFZText(second, g_path, written, prefs), "saved text does not open");
            check(groupsValid(second), "zone without group after the reopen");
            checkSameZones(first, second);
            for (size_t g = 0; g < first.mapGroups.size(); ++g)
                check(first.mapGroups[g].Name == second.mapGroups[g].Name, "group name changed");
            // The first save may put text that the first open kept with its
            // line breaks on one line, and an inherited opcode that the
            // reopen takes into a group field elsewhere in its group line:
            // the same opcodes, and from then on the very same text.
            g_rewritten = SFZTextOnly(second, prefs, g_path, -1);
            check(meaning(g_rewritten) == meaning(written), "saved text is no fixed point");
            if (!g_rewritten.isEmpty()) { // empty when no zone has a sample
                Instrument third;
                check(OpenSFZText(third, g_path, g_rewritten, prefs), "saved text does not open again");
                check(SFZTextOnly(third, prefs, g_path, -1) == g_rewritten, "saved text is no fixed point (again)");
            }
        }
    }
    const qint64 allowedMs = 1000 * (1 + static_cast<qint64>(size) / 65536);
    check(timer.elapsed() <= allowedMs, "slow input");
    return 0;
}
