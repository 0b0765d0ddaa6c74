#include "fileio/SideNames.h"

#include "fileio/ContentDigest.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace fileio {

namespace {

const QByteArray kBackupSuffix = QByteArrayLiteral(".zonaris-backup");
const QByteArray kKeptSuffix = QByteArrayLiteral(".zonaris-changed");
const QByteArray kRenameStart = QByteArrayLiteral(".zonaris-rename-");
// '~' and twelve hex digits of the whole name's digest.
constexpr int kDigestRoom = 13;
// Room for the number of the second name and on ("-9").
constexpr int kNumberRoom = 2;

// Fewer than four characters after a hidden stem are left out: another
// editor's swap file (".Piano.sfz.swp") has three.
constexpr int kTailMin = 4;
constexpr int kTailMax = 7; // 2^32 - 1 in base 36
// What ends a hidden stem before its tail: of a name as it stands, and of
// one cut to fit.
constexpr char kWholeEnd = '.';
constexpr char kCutEnd = '~';

bool base36(QByteArrayView digits)
{
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

QByteArray numbered(const QByteArray& name, const QByteArray& suffix, int n)
{
    return fittedName(name, int(suffix.size()) + kNumberRoom) + suffix
        + (n == 0 ? QByteArray() : '-' + QByteArray::number(n + 1));
}

} // namespace

QByteArray fittedName(const QByteArray& name, int room)
{
    if (name.size() + room <= NAME_MAX)
        return name;
    qsizetype keep = NAME_MAX - room - kDigestRoom;
    // Not inside a character: no byte of the cut continues one before it.
    for (int back = 0; back < 3 && keep > 0 && (uchar(name[keep]) & 0xC0) == 0x80; ++back)
        --keep;
    ContentDigest digest;
    digest.add(name);
    return name.left(keep) + '~' + QByteArray::number(digest.result() & 0xFFFFFFFFFFFFull, 16).rightJustified(12, '0');
}

QByteArray backupName(const QByteArray& name, int n)
{
    return numbered(name, kBackupSuffix, n);
}

bool backupNamesCut(const QByteArray& name)
{
    return fittedName(name, int(kBackupSuffix.size()) + kNumberRoom) != name;
}

bool isBackupName(const QByteArray& entry)
{
    if (entry.endsWith(kBackupSuffix))
        return true;
    return entry.size() > kBackupSuffix.size() + 2 && entry.at(entry.size() - 2) == '-' && entry.back() >= '2'
        && entry.back() <= '9' && entry.chopped(2).endsWith(kBackupSuffix);
}

bool mayBeSideName(const char* entry)
{
    return entry[0] == '.' || std::strstr(entry, kBackupSuffix.constData());
}

QByteArray hiddenStem(const QByteArray& name)
{
    const QByteArray fitted = fittedName(name, kTailMax + 2);
    // A cut stem ends in '~', which no stem of a name that stands whole
    // does: a file named just as the cut name has hidden names of its own.
    return '.' + fitted + (fitted == name ? kWholeEnd : kCutEnd);
}

QByteArray hiddenName(const QByteArray& name, quint32 random)
{
    return hiddenStem(name) + QByteArray::number(random, 36).rightJustified(kTailMin, '0');
}

QByteArray hiddenStemOf(const QByteArray& entry)
{
    const qsizetype end = std::max(entry.lastIndexOf(kWholeEnd), entry.lastIndexOf(kCutEnd));
    const qsizetype tail = entry.size() - end - 1;
    if (!entry.startsWith('.') || end <= 1 || tail < kTailMin || tail > kTailMax
        || !base36(QByteArrayView(entry).sliced(end + 1)))
        return {};
    return entry.left(end + 1);
}

QByteArray keptName(const QByteArray& name, int n)
{
    return numbered(name, kKeptSuffix, n);
}

QByteArray renameAsideName(pid_t pid, quint32 random)
{
    return kRenameStart + QByteArray::number(pid) + '-' + QByteArray::number(random, 36);
}

std::optional<pid_t> renameAsideProcess(const QByteArray& entry)
{
    if (!entry.startsWith(kRenameStart))
        return std::nullopt;
    const qsizetype dash = entry.indexOf('-', kRenameStart.size());
    const qsizetype tail = entry.size() - dash - 1;
    if (dash <= kRenameStart.size() || tail < 1 || tail > kTailMax || !base36(QByteArrayView(entry).sliced(dash + 1)))
        return std::nullopt;
    const QByteArrayView number = QByteArrayView(entry).sliced(kRenameStart.size(), dash - kRenameStart.size());
    for (const char c : number)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    const long pid = number.toLong(&ok);
    // A number no process has is still the name of a rename: of none that runs.
    return ok && pid > 0 && pid == long(pid_t(pid)) ? pid_t(pid) : pid_t(0);
}

} // namespace fileio
