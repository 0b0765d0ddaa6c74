#include "fileio/AccountNames.h"

#include <QByteArray>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

namespace fileio {

namespace {

// `lookUp(buffer, size)` as the *_r calls have it: the name it found, or
// empty; a buffer too small is grown and the call made again.
template <typename LookUp>
QString nameFrom(LookUp lookUp)
{
    QByteArray buffer(1024, Qt::Uninitialized);
    for (;;) {
        const char* name = nullptr;
        const int error = lookUp(buffer.data(), size_t(buffer.size()), name);
        if (error == ERANGE && buffer.size() < (1 << 20)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        return error == 0 && name && *name ? QString::fromLocal8Bit(name) : QString();
    }
}

} // namespace

QString userName(uid_t uid)
{
    const QString name = nameFrom([uid](char* buffer, size_t size, const char*& found) {
        struct passwd entry {}, *result = nullptr;
        const int error = ::getpwuid_r(uid, &entry, buffer, size, &result);
        found = result ? result->pw_name : nullptr;
        return error;
    });
    return name.isEmpty() ? QString::number(uid) : name;
}

QString groupName(gid_t gid)
{
    const QString name = nameFrom([gid](char* buffer, size_t size, const char*& found) {
        struct group entry {}, *result = nullptr;
        const int error = ::getgrgid_r(gid, &entry, buffer, size, &result);
        found = result ? result->gr_name : nullptr;
        return error;
    });
    return name.isEmpty() ? QString::number(gid) : name;
}

QString userCalled(uid_t uid)
{
    return QStringLiteral("user ") + userName(uid);
}

QString groupCalled(gid_t gid)
{
    return QStringLiteral("group ") + groupName(gid);
}

namespace {

// The groups of the user `uid`, its own group first; none where the system
// knows no such user.
QList<gid_t> groupsOf(uid_t uid)
{
    QByteArray buffer(1024, Qt::Uninitialized);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == ERANGE
           && buffer.size() < (1 << 20))
        buffer.resize(buffer.size() * 4);
    if (!found)
        return {};
    QList<gid_t> groups(16);
    for (int tries = 0; tries < 8; ++tries) {
        int count = int(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(count);
            return groups;
        }
        groups.resize(std::max(count, int(groups.size()) * 2));
    }
    return {found->pw_gid};
}

// The tags and permission bit of an ACL's entries (acl(5)).
enum : quint16 { kUserObj = 1, kUser = 2, kGroupObj = 4, kGroup = 8, kMask = 0x10, kOther = 0x20 };
constexpr quint16 kWrite = 2;

} // namespace

bool userMayWrite(uid_t uid, const struct stat& st, const QByteArray& acl)
{
    if (uid == 0)
        return true;
    const QList<gid_t> groups = groupsOf(uid);
    // An ACL's header (its version, 2), then entries of a tag, the
    // permissions and an id, little-endian.
    constexpr qsizetype kEntry = 8;
    if (acl.size() < 4 || (acl.size() - 4) % kEntry != 0 || qFromLittleEndian<quint32>(acl.constData()) != 2) {
        if (uid == st.st_uid)
            return st.st_mode & S_IWUSR;
        return groups.contains(st.st_gid) ? bool(st.st_mode & S_IWGRP) : bool(st.st_mode & S_IWOTH);
    }
    struct Entry {
        quint16 tag, perm;
        quint32 id;
    };
    QList<Entry> entries;
    quint16 mask = 7;
    for (qsizetype at = 4; at < acl.size(); at += kEntry) {
        const Entry e{qFromLittleEndian<quint16>(acl.constData() + at), qFromLittleEndian<quint16>(acl.constData() + at + 2),
                      qFromLittleEndian<quint32>(acl.constData() + at + 4)};
        if (e.tag == kMask)
            mask = e.perm;
        entries << e;
    }
    const auto entry = [&](quint16 tag, auto matches) {
        return std::find_if(entries.cbegin(), entries.cend(), [&](const Entry& e) { return e.tag == tag && matches(e); });
    };
    const auto any = [](const Entry&) { return true; };
    if (uid == st.st_uid) {
        const auto owner = entry(kUserObj, any);
        return owner != entries.cend() && (owner->perm & kWrite);
    }
    if (const auto named = entry(kUser, [uid](const Entry& e) { return e.id == uid; }); named != entries.cend())
        return named->perm & mask & kWrite;
    // Any group entry of the user's that grants it; none of them: refused.
    bool inAGroup = false;
    for (const Entry& e : entries) {
        const bool member = (e.tag == kGroupObj && groups.contains(st.st_gid))
            || (e.tag == kGroup && groups.contains(gid_t(e.id)));
        if (!member)
            continue;
        inAGroup = true;
        if (e.perm & mask & kWrite)
            return true;
    }
    if (inAGroup)
        return false;
    const auto other = entry(kOther, any);
    return other != entries.cend() && (other->perm & kWrite);
}

} // namespace fileio
