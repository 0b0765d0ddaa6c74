#include "fileio/FileAcl.h"

#include "fileio/AccountNames.h"

#include <QStringList>
#include <QtEndian>

namespace fileio {

namespace {

enum Tag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
constexpr quint32 kNoId = 0xFFFFFFFF;

mode_t least(const QMap<quint32, mode_t>& entries, mode_t mask)
{
    mode_t out = 7;
    for (const mode_t perm : entries)
        out &= perm & mask;
    return out;
}

} // namespace

mode_t Acl::leastOfUsers() const
{
    return least(users, maskOr7());
}

mode_t Acl::leastOfGroups() const
{
    return least(groups, maskOr7());
}

std::optional<Acl> Acl::parse(const QByteArray& bytes)
{
    if (bytes.size() < 4 || (bytes.size() - 4) % 8 != 0 || qFromLittleEndian<quint32>(bytes.constData()) != 2)
        return std::nullopt;
    Acl acl;
    int seen = 0;
    for (qsizetype at = 4; at < bytes.size(); at += 8) {
        const mode_t perm = qFromLittleEndian<quint16>(bytes.constData() + at + 2) & 7;
        const quint32 id = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        switch (qFromLittleEndian<quint16>(bytes.constData() + at)) {
        case UserObj: acl.userObj = perm, seen |= 1; break;
        case User: acl.users.insert(id, perm); break;
        case GroupObj: acl.groupObj = perm, seen |= 2; break;
        case Group: acl.groups.insert(id, perm); break;
        case Mask: acl.mask = perm; break;
        case Other: acl.other = perm, seen |= 4; break;
        default: return std::nullopt;
        }
    }
    return seen == 7 ? std::optional(acl) : std::nullopt;
}

Acl Acl::ofMode(mode_t mode)
{
    Acl acl;
    acl.userObj = (mode >> 6) & 7;
    acl.groupObj = (mode >> 3) & 7;
    acl.other = mode & 7;
    return acl;
}

QByteArray Acl::bytes() const
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(2, out.data());
    const auto add = [&out](quint16 tag, mode_t perm, quint32 id) {
        char entry[8];
        qToLittleEndian<quint16>(tag, entry);
        qToLittleEndian<quint16>(quint16(perm & 7), entry + 2);
        qToLittleEndian<quint32>(id, entry + 4);
        out.append(entry, 8);
    };
    // QMap keeps the ids in ascending order, as the kernel requires.
    add(UserObj, userObj, kNoId);
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        add(User, *it, it.key());
    add(GroupObj, groupObj, kNoId);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        add(Group, *it, it.key());
    if (mask || !users.isEmpty() || !groups.isEmpty())
        add(Mask, maskOr7(), kNoId);
    add(Other, other, kNoId);
    return out;
}

QString Acl::text() const
{
    const mode_t m = maskOr7();
    QStringList entries{QStringLiteral("user::") + permissions(userObj)};
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        entries << QStringLiteral("user:%1:%2").arg(userName(it.key()), permissions(*it & m));
    entries << QStringLiteral("group::") + permissions(groupObj & m);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        entries << QStringLiteral("group:%1:%2").arg(groupName(it.key()), permissions(*it & m));
    entries << QStringLiteral("other::") + permissions(other);
    return entries.join(QStringLiteral(", "));
}

mode_t Acl::accessOf(uid_t uid, const QList<gid_t>& gids, uid_t owner, gid_t group) const
{
    if (uid == owner)
        return userObj;
    const mode_t m = maskOr7();
    if (const auto it = users.constFind(uid); it != users.cend())
        return *it & m;
    bool matched = false;
    mode_t given = 0;
    for (const gid_t gid : gids) {
        if (gid == group)
            matched = true, given |= groupObj & m;
        if (const auto it = groups.constFind(gid); it != groups.cend())
            matched = true, given |= *it & m;
    }
    return matched ? given : other;
}

QString permissions(mode_t bits)
{
    const QChar letters[] = {bits & 4 ? u'r' : u'-', bits & 2 ? u'w' : u'-', bits & 1 ? u'x' : u'-'};
    return QString(letters, 3);
}

} // namespace fileio
