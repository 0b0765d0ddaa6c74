// Complete sample paths and the common sample folder.
#include "model/Instrument.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

bool isBlankView(QStringView s)
{
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// What a joined path holds besides plain folders: a "." segment or a doubled
// "/" (cleaned away), a "../" (corrected). One plain loop over the path, which
// is cheaper on short paths than a search.
struct PathSteps {
    bool dotOrDoubleSlash = false;
    bool parent = false;
};

PathSteps pathSteps(QStringView s)
{
    PathSteps steps;
    const char16_t* d = s.utf16();
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (d[i] != u'/' || (d[i - 1] != u'/' && d[i - 1] != u'.'))
            continue;
        if (d[i - 1] == u'/' || i == 1 || d[i - 2] == u'/')
            steps.dotOrDoubleSlash = true;
        else if (d[i - 2] == u'.')
            steps.parent = true;
    }
    return steps;
}

} // namespace

// Cleans only what names the same file whatever the folders are: ".."
// through a linked folder is not.
QString Instrument::withoutDotSegments(QStringView path)
{
    QString out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    qsizetype i = 0;
    while (i < n) {
        if (path[i] == u'/') {
            if (!out.endsWith(u'/'))
                out += u'/';
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && path[end] != u'/')
            ++end;
        const QStringView segment = path.mid(i, end - i);
        if (segment == u"." && end + 1 < n) {
            i = end + 1; // "./" with more behind it
            continue;
        }
        out += segment;
        i = end;
    }
    return out;
}

bool Instrument::endsWithSampleName(QStringView completePath, const QString& samplename)
{
    if (samplename.isEmpty())
        return false;
    if (!pathSteps(samplename).dotOrDoubleSlash)
        return completePath.endsWith(samplename);
    return completePath.endsWith(withoutDotSegments(samplename));
}

namespace {

// A folder text that is not blank gets its closing "/".
QString withClosingSlash(QString s)
{
    if (!isBlank(s) && !s.endsWith(u'/'))
        s += u'/';
    return s;
}

constexpr qint64 kMaxCompared = 1024;

// What a folder split must leave behind it in every text.
enum class Leave {
    Anything,
    Name,         // a file name: the SFZ writer puts "./" in front of one beginning with "*"
    NoGenerator,  // a name that does not begin with "*" either, as it would read as a generator
};

// Whether a name cannot begin with c.
bool refusedStart(QChar c, Leave leave)
{
    return c.isSpace() || (leave == Leave::NoGenerator && c == u'*');
}

// Whether a folder may not end before at: some name would be left empty
// (a region without a sample is not written) or begin as refusedStart says
// (readers trim the value behind default_path).
bool noNameLeft(const std::vector<QStringView>& texts, qint64 at, Leave leave)
{
    for (QStringView t : texts)
        if (at >= t.size() || refusedStart(t.at(at), leave))
            return true;
    return false;
}

} // namespace

bool Instrument::isDrivePath(QStringView path)
{
    // "/:/" is a path from the root.
    return path.size() >= 3 && path[0] != u'/' && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

bool Instrument::isAbsoluteSamplePath(QStringView path)
{
    return isDrivePath(path) || path.startsWith(u'/');
}

bool Instrument::isGeneratorZone(qint64 zoneIndex) const
{
    return zoneIndex >= 0 && zoneIndex < static_cast<qint64>(ZoneSamples.size()) &&
           isGeneratorZone(ZoneSamples[static_cast<size_t>(zoneIndex)]);
}

namespace {

qsizetype roomForPath(const QString& folder, const QString& name, const QString& offsetPath)
{
    return folder.size() + offsetPath.size() + name.size() + 2;
}

// The offset path as it joins the names: an absolute one (leading blanks
// aside, as a default_path is read) stands for itself, and the zone's folder
// goes; so does it in front of an absolute name below no offset path.
struct OffsetJoin {
    QStringView offset;
    bool withFolder;
};

OffsetJoin offsetJoin(const QString& offsetPath, const QString& name)
{
    qsizetype lead = 0;
    while (lead < offsetPath.size() && offsetPath[lead].isSpace())
        ++lead;
    const QStringView offset = QStringView(offsetPath).mid(lead);
    if (Instrument::isAbsoluteSamplePath(offset) || (offset.isEmpty() && Instrument::isAbsoluteSamplePath(name)))
        return {offset, false};
    return {offsetPath, true};
}

// Appends the complete sample path of a zone that is no generator to text.
// Written in place: a save forms the paths of every zone.
void appendCompletePath(QString& text, const QString& folder, const QString& name, const QString& offsetPath)
{
    const OffsetJoin join = offsetJoin(offsetPath, name);
    const qsizetype start = text.size();
    text.resize(start + roomForPath(folder, name, offsetPath));
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data()) + start;
    char16_t* end = begin;
    const auto put = [&](QStringView s) {
        if (s.isEmpty())
            return; // a null text has no characters to copy
        std::memcpy(end, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
        end += s.size();
    };
    // A folder that is not blank gets its closing "/".
    const auto closeFolder = [&] {
        const QStringView path(begin, end - begin);
        if (!isBlankView(path) && !path.endsWith(u'/'))
            *end++ = u'/';
    };
    if (join.withFolder) {
        put(folder);
        closeFolder();
    }
    put(join.offset);
    closeFolder();
    put(name);
    text.truncate(start + (end - begin));
    QStringView path = QStringView(text).mid(start);
    // A default_path of "./" shows and opens as the folder itself.
    const PathSteps steps = pathSteps(path);
    if (steps.dotOrDoubleSlash) {
        const QString cleaned = Instrument::withoutDotSegments(path);
        text.truncate(start);
        text += cleaned;
        path = QStringView(text).mid(start);
    }
    if (steps.parent) {
        const QString corrected = Instrument::strPathCorrection(path.toString());
        // A ".." at the root climbs nowhere: "/../a" is the file "/a", as
        // "/x/../../a" is, whichever way a save writes the folder.
        qsizetype from = 0;
        while (corrected.size() - from >= 4 && QStringView(corrected).mid(from).startsWith(u"/../"))
            from += 3;
        text.truncate(start);
        text += QStringView(corrected).mid(from);
    }
}

} // namespace

QString Instrument::GetCompleteSamplePath(qint64 zoneIndex) const
{
    if (zoneIndex < 0 || zoneIndex >= static_cast<qint64>(ZoneSamples.size()))
        return {};
    const mp_Zones& z = ZoneSamples[static_cast<size_t>(zoneIndex)];
    if (isGeneratorZone(z))
        return z.Samplename;
    QString path;
    path.reserve(roomForPath(z.pathtosample, z.Samplename, m_offsetPath));
    appendCompletePath(path, z.pathtosample, z.Samplename, m_offsetPath);
    return path;
}

bool Instrument::sampleFolderAsZoneBefore(qint64 zoneIndex) const
{
    if (zoneIndex < 1 || zoneIndex >= static_cast<qint64>(ZoneSamples.size()))
        return false;
    const mp_Zones& z = ZoneSamples[static_cast<size_t>(zoneIndex)];
    const mp_Zones& before = ZoneSamples[static_cast<size_t>(zoneIndex - 1)];
    const QString& a = z.Samplename;
    const QString& b = before.Samplename;
    if (a.isEmpty() || b.isEmpty() || isGeneratorZone(z) || isGeneratorZone(before)
        || z.pathtosample != before.pathtosample)
        return false;
    // The same folder part: no "/" behind where the names part. Their last
    // segments move no folder, as the cleaning of dot segments and ".." only
    // ever looks behind one; but the first three characters may make a
    // name a drive's.
    const char16_t* const da = QStringView(a).utf16();
    const char16_t* const db = QStringView(b).utf16();
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype parted = 0;
    while (parted < shorter && da[parted] == db[parted])
        ++parted;
    if (std::find(da + parted, da + a.size(), u'/') != da + a.size()
        || std::find(db + parted, db + b.size(), u'/') != db + b.size())
        return false;
    return parted >= 3 || isAbsoluteSamplePath(a) == isAbsoluteSamplePath(b);
}

template <class FolderAt, class NameAt, class GeneratorAt>
CompleteSamplePaths Instrument::joinSamplePaths(size_t count, FolderAt folderAt, NameAt nameAt,
                                                GeneratorAt generatorAt, const QString& offsetPath)
{
    CompleteSamplePaths out;
    qsizetype room = 0;
    for (size_t i = 0; i < count; ++i)
        room += roomForPath(folderAt(i), nameAt(i), offsetPath);
    out.m_text.reserve(room);
    out.m_start.reserve(count + 1);
    out.m_generator.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const QString& name = nameAt(i);
        const bool generator = generatorAt(i);
        if (generator)
            out.m_text += name;
        else
            appendCompletePath(out.m_text, folderAt(i), name, offsetPath);
        out.m_start.push_back(out.m_text.size());
        out.m_generator.push_back(generator);
    }
    return out;
}

CompleteSamplePaths Instrument::GetCompleteSamplePaths() const
{
    return joinSamplePaths(
        ZoneSamples.size(), [this](size_t i) -> const QString& { return ZoneSamples[i].pathtosample; },
        [this](size_t i) -> const QString& { return ZoneSamples[i].Samplename; },
        [this](size_t i) { return isGeneratorZone(ZoneSamples[i]); }, m_offsetPath);
}

CompleteSamplePaths Instrument::completeSamplePaths(const std::vector<QString>& folders,
                                                    const std::vector<QString>& names,
                                                    const std::vector<bool>& generators, const QString& offsetPath)
{
    return joinSamplePaths(
        names.size(), [&](size_t i) -> const QString& { return folders[i]; },
        [&](size_t i) -> const QString& { return names[i]; }, [&](size_t i) { return bool(generators[i]); },
        offsetPath);
}

QString Instrument::strPathCorrection(const QString& path)
{
    if (!path.contains(u'/'))
        return path;
    QStringList parts = path.split(u'/');
    if (parts.size() < 3)
        return path;
    const bool relative = !parts.first().isEmpty();
    bool folderSeen = false;
    // A ".." as the name stays as written ("/a/.." names a folder, no
    // sample), so the path reads back the same however a save splits it.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        // A folder may be named ".. ": only ".." itself climbs.
        if (parts[i] != QLatin1String("..")) {
            folderSeen = true;
            continue;
        }
        if (!folderSeen)
            continue;
        bool climbed = false;
        for (qsizetype j = i - 1; j >= 0 && !climbed; --j) {
            if (!parts[j].isEmpty() && parts[j] != QLatin1String("..")) {
                parts[j].clear();
                climbed = true;
            }
        }
        parts[i].clear();
    }
    QString result = parts.join(u'/');
    while (result.contains(QLatin1String("//")))
        result.replace(QLatin1String("//"), QLatin1String("/"));
    // A relative path whose first folder was climbed out of stays relative.
    if (relative && parts.first().isEmpty() && result.startsWith(u'/'))
        result.remove(0, 1);
    return result;
}

QString Instrument::strCorrectWinMacPathDirs(const QString& path)
{
    QString s = path;
    s.replace(u'\\', u'/');
    return s;
}

void Instrument::ConvertAlleFilenativepathToComplete()
{
    if (ZoneSamples.empty())
        return;
    const OffsetJoin join = offsetJoin(m_offsetPath, {});
    const QString offset = join.offset.toString();
    for (mp_Zones& z : ZoneSamples) {
        QString folder = (join.withFolder ? withClosingSlash(z.pathtosample) : QString()) + offset;
        // A folder's last ".." climbs, as it does in front of a name.
        if (folder.endsWith(QLatin1String("/..")) || folder == QLatin1String(".."))
            folder += u'/';
        z.pathtosample = strPathCorrection(folder);
    }
    setOffsetPath({});
}

namespace {

// The length of the folder the texts share, leaving behind it what leave
// says (see noNameLeft).
qint64 commonFolderLength(const std::vector<QStringView>& texts, Leave leave)
{
    if (texts.empty())
        return 0;
    qint64 limit = kMaxCompared;
    for (QStringView t : texts)
        limit = std::min<qint64>(limit, t.size());
    // Text by text, not column by column: a long list is read once.
    const QStringView first = texts.front();
    qint64 common = limit;
    for (QStringView t : texts) {
        qint64 p = 0;
        const QChar* a = first.constData();
        const QChar* b = t.constData();
        // Paths are compared as the file system does: letter case counts.
        while (p < common && a[p] == b[p])
            ++p;
        common = p;
    }
    if (leave == Leave::Anything) {
        const qint64 slash = first.left(common).lastIndexOf(u'/');
        return slash + 1;
    }
    // Behind a folder inside the shared part every text has the same
    // character; only at its very end do they differ.
    bool lastChecked = false;
    bool lastLeavesNames = false;
    for (qint64 p = common - 1; p >= 0; --p) {
        if (first.at(p) != u'/')
            continue;
        const qint64 at = p + 1;
        if (at < common) {
            const QChar c = first.at(at);
            if (!refusedStart(c, leave))
                return at;
            continue;
        }
        if (!lastChecked) {
            lastLeavesNames = !noNameLeft(texts, at, leave);
            lastChecked = true;
        }
        if (lastLeavesNames)
            return at;
    }
    return 0;
}

} // namespace

qint64 Instrument::BisWohinIstStringArrayGleich(const QStringList& texts)
{
    return commonFolderLength(std::vector<QStringView>(texts.begin(), texts.end()), Leave::Anything);
}

qint64 Instrument::BisWohinIstPfadGleich() const
{
    std::vector<QStringView> names;
    names.reserve(ZoneSamples.size());
    for (const mp_Zones& z : ZoneSamples)
        if (!isGeneratorZone(z))
            names.push_back(z.Samplename);
    // A name behind the folder that begins with "*" could turn a zone into a generator.
    return commonFolderLength(names, Leave::NoGenerator);
}

QString Instrument::GetDefaultPath(const QString& instrumentFolder, QString& commonSampleFolder,
                                   QString& commonPrefix, bool lowerCase) const
{
    if (ZoneSamples.empty())
        return {};
    return GetDefaultPath(GetCompleteSamplePaths(), instrumentFolder, commonSampleFolder, commonPrefix, lowerCase);
}

QString Instrument::GetDefaultPath(const CompleteSamplePaths& completePaths, const QString& instrumentFolder,
                                   QString& commonSampleFolder, QString& commonPrefix, bool lowerCase) const
{
    if (completePaths.size() == 0)
        return {};
    QStringList lowered;
    if (lowerCase)
        lowered.reserve(completePaths.size());
    std::vector<QStringView> paths;
    paths.reserve(static_cast<size_t>(completePaths.size()));
    for (qint64 i = 0; i < completePaths.size(); ++i) {
        if (completePaths.isGenerator(i))
            continue; // no folder to share
        // A zone without a sample is written nowhere: its folder moves no default_path.
        if (i < static_cast<qint64>(ZoneSamples.size()) && ZoneSamples[static_cast<size_t>(i)].Samplename.isEmpty())
            continue;
        const QStringView p = completePaths[i];
        if (lowerCase) {
            lowered << p.toString().toLower();
            paths.push_back(lowered.last());
        } else {
            paths.push_back(p);
        }
    }
    if (paths.empty())
        return {};
    commonSampleFolder = paths.front().left(commonFolderLength(paths, Leave::Name)).toString();
    const qint64 m = BisWohinIstStringArrayGleich({commonSampleFolder, instrumentFolder});
    commonPrefix = instrumentFolder.left(m);
    const QString rest = commonSampleFolder.mid(m);
    // Without a common prefix the sample paths are relative to nothing we
    // know: they are written as they are.
    const qint64 levelsUp = commonPrefix.isEmpty() ? 0 : instrumentFolder.count(u'/') - commonPrefix.count(u'/');
    return QStringLiteral("../").repeated(levelsUp) + rest;
}

namespace {

// The folder of a file about to be written, with its closing "/"; empty
// when that folder does not exist.
QString existingFolderOf(const QString& targetFile)
{
    const QString parent = QFileInfo(targetFile).absolutePath();
    if (!QFileInfo(parent).isDir())
        return {};
    QString folder = QDir::toNativeSeparators(parent);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString Instrument::GetDefaultPathForFile(const QString& targetFile, QString& commonSampleFolder) const
{
    const QString folder = existingFolderOf(targetFile);
    if (folder.isEmpty())
        return {};
    QString unused;
    return GetDefaultPath(folder, commonSampleFolder, unused, false);
}

QString Instrument::GetDefaultPathForFile(const CompleteSamplePaths& completePaths, const QString& targetFile,
                                          QString& commonSampleFolder) const
{
    const QString folder = existingFolderOf(targetFile);
    if (folder.isEmpty())
        return {};
    QString unused;
    return GetDefaultPath(completePaths, folder, commonSampleFolder, unused, false);
}
