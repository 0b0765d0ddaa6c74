#include "model/SampleImportRules.h"

#include "model/FieldNumbers.h"
#include "model/Instrument.h"
#include "notenames/RootkeyNameConv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include <dirent.h>

namespace SampleImport {

// ---- the file list ----

bool isSampleFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive);
}

QString withClosingSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

FolderListing readFolder(const QString& folder)
{
    FolderListing listing;
    listing.folder = QDir(folder).path();
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(listing.folder).constData()),
                                                  ::closedir);
    if (!dir)
        return listing;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        listing.entries.push_back({QFile::decodeName(n), entry->d_type});
    }
    return listing;
}

bool isFileEntry(const FolderListing& listing, const FolderEntry& entry)
{
    // The entry's own type settles it unless it is a link or unknown.
    return entry.type == DT_REG || QFileInfo(listing.folder + u'/' + entry.name).isFile();
}

namespace {

// Sorts the names ascending with letter case ignored, equal ones in code
// unit order. Names of plain ASCII compare through a folded copy: the same
// order as QString's case-blind compare, at a fraction of its cost.
void sortSampleNames(QStringList& names)
{
    struct Keyed {
        QString name;
        std::string folded; // empty unless the name is ASCII
        bool ascii;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (QString& name : names) {
        Keyed k{std::move(name), {}, true};
        k.folded.reserve(size_t(k.name.size()));
        for (const QChar c : std::as_const(k.name)) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                k.ascii = false;
                break;
            }
            k.folded.push_back(u >= u'A' && u <= u'Z' ? char(u - u'A' + u'a') : char(u));
        }
        keyed.push_back(std::move(k));
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.ascii && b.ascii ? a.folded.compare(b.folded) : a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].name);
}

} // namespace

QStringList listSampleFiles(const QString& folder, const QString& searchText,
                            const std::function<bool(const QString& path)>& isUsed, const FolderListing* listed)
{
    const QString search = searchText.trimmed();
    const QString base = withClosingSlash(folder);
    QStringList names;
    FolderListing own;
    if (!listed || listed->folder != QDir(folder).path()) {
        own = readFolder(folder);
        listed = &own;
    }
    for (const FolderEntry& entry : listed->entries) {
        const QString& name = entry.name;
        // Only what can be played: no folder named like a sample, and not the
        // "._" companions a Mac leaves beside its files.
        if (name.startsWith(QLatin1String("._")) || !isSampleFileName(name))
            continue;
        if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive))
            continue;
        if (!isFileEntry(*listed, entry))
            continue;
        if (isUsed && isUsed(base + name))
            continue;
        names << name;
    }
    sortSampleNames(names);
    return names;
}

// ---- root keys from the file name ----

QString BereinigeName(const QString& fragment)
{
    QString s = fragment.toLower();
    static const char* const kPieces[] = {"-l",   "-r",  "-s",  ".l",  ".r",  ".s", ".flac",
                                          ".wav", ".fla", ".flc", ".wa", ".fl", ".w", ".f"};
    for (const char* piece : kPieces) {
        const QString p = QLatin1String(piece);
        s.replace(p, QString(p.size(), u' '), Qt::CaseInsensitive);
    }
    for (char16_t c = u'i'; c <= u'z'; ++c)
        s.replace(QChar(c), QChar(u' '), Qt::CaseInsensitive);
    for (char16_t c : {u'\u00DF', u'\u00E4', u'\u00FC', u'\u00F6'})
        s.replace(QChar(c), QChar(u' '), Qt::CaseInsensitive);
    return s;
}

qint64 readKeyFragment(const QString& cleaned)
{
    QString s = cleaned;
    s.remove(u' ');
    s.remove(u'.');
    s.remove(u'_');
    s = s.trimmed();
    // A hyphen between a note and its octave digit is a minus sign: "c-1" is
    // the lowest octave, not octave 1.
    static const QRegularExpression negativeOctave(QStringLiteral("^([a-g][#b]?)-([12])(?![0-9])"));
    if (const auto m = negativeOctave.match(s); m.hasMatch()) {
        const qint64 key = RootkeyNameConv::NoteName2NoteNr(m.captured(1) + u'-' + m.captured(2));
        if (key >= 0)
            return key;
    }
    s.remove(u'-');
    if (s.isEmpty())
        return -1;
    if (s.at(0).isDigit())
        return std::min<qint64>(ReadLeadingInteger(s), std::numeric_limits<qint32>::max());
    return RootkeyNameConv::UnscharfNoteName2NoteNr(s);
}

namespace {

// Where an extension begins in the name, or -1.
qsizetype extensionPosition(const QString& name)
{
    for (const char* ext : {".wav", ".flac", ".aif"}) {
        const qsizetype p = name.indexOf(QLatin1String(ext), 0, Qt::CaseInsensitive);
        if (p >= 0)
            return p;
    }
    return -1;
}

} // namespace

qint64 GetRootKeyFromFilename(const QString& mask, const QString& fileName)
{
    if (mask.isEmpty())
        return -1;
    const qsizetype marks = mask.count(u'?');
    if (marks == 0)
        return -1;
    const qsizetype first = mask.indexOf(u'?');
    const qsizetype last = mask.lastIndexOf(u'?');
    const QString left = mask.left(first);
    const QString right = mask.mid(last + 1);

    QString fragment;
    if (right.isEmpty()) {
        fragment = fileName.mid(first, marks);
    } else {
        qsizetype start = -1;
        if (!left.isEmpty()) {
            const qsizetype a = fileName.indexOf(left, 0, Qt::CaseInsensitive);
            if (a >= 0)
                start = a + left.size();
        }
        qsizetype end = fileName.lastIndexOf(right, -1, Qt::CaseInsensitive);
        if (end < 0 || (start >= 0 && end < start))
            end = extensionPosition(fileName);
        if (end < 0)
            return -1;
        if (start >= 0 && start <= end)
            fragment = fileName.mid(start, end - start);
        else
            fragment = fileName.mid(std::max<qsizetype>(0, end - marks), std::min<qsizetype>(marks, end));
    }
    return readKeyFragment(BereinigeName(fragment));
}

qint64 PfadIstBisWohinGleich(const QStringList& names)
{
    if (names.isEmpty())
        return 0;
    qsizetype limit = 1024;
    for (const QString& n : names)
        limit = std::min(limit, n.size());
    const QString& reference = names.first();
    for (qsizetype p = 0; p < limit; ++p) {
        const QChar c = reference.at(p).toCaseFolded();
        for (const QString& n : names)
            if (n.at(p).toCaseFolded() != c)
                return p;
    }
    return 0;
}

// ---- root keys counted from a start and a step ----

qint64 rootKeyStartStep(const QString& startText, const QString& stepText, qint64 n)
{
    const double key = double(ReadLeadingInteger(startText)) + double(ReadLeadingInteger(stepText)) * double(n);
    // Far beyond any key either way: kept in range so that nothing overflows.
    return static_cast<qint64>(std::clamp(key, 0.0, double(std::numeric_limits<qint32>::max())));
}

bool startStepKeyPasses(int qtKey, const QString& text)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    // Return and Escape go on to the window's default and cancel buttons.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    return text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
}

// ---- the root-key column ----

QString rootKeyCellText(qint64 key)
{
    if (key < 0)
        return {};
    // Written for every listed row, more than once a command: the named keys
    // are made once for each naming of the octaves and shared.
    static std::array<std::array<QString, 128>, 2> named;
    static std::array<bool, 2> made{};
    const size_t naming = RootkeyNameConv::namesC4AsSixty() ? 1 : 0;
    if (!made[naming]) {
        for (qint64 k = 0; k < 128; ++k)
            named[naming][size_t(k)] =
                QString::number(k) + QStringLiteral(" / ") + RootkeyNameConv::NoteNr2NoteName(k);
        made[naming] = true;
    }
    if (key < 128)
        return named[naming][size_t(key)];
    return QString::number(key) + QStringLiteral(" / ") + RootkeyNameConv::NoteNr2NoteName(key);
}

qint64 rootKeyOfCell(const QString& cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return -1;
    return ReadLeadingInteger(text.section(QStringLiteral(" / "), 0, 0));
}

// ---- the import ----

void CheckIfNewGroupAndCreate(Instrument& ins)
{
    const qint64 n = static_cast<qint64>(ins.mapGroups.size());
    mp_Groups g;
    g.Name = QStringLiteral("Import Group - ") + QString::number(n);
    ins.mapGroups.push_back(std::move(g));
    ins.SelectedGroup = n;
}

QString instrumentNameFromFolder(const QString& folderName)
{
    static const QLatin1String suffix(" samples");
    if (folderName.size() >= suffix.size() && folderName.endsWith(suffix, Qt::CaseInsensitive))
        return folderName.left(folderName.size() - suffix.size());
    return folderName;
}

} // namespace SampleImport
