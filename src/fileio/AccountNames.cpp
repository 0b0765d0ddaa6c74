#include "fileio/AccountNames.h"

#include <QByteArray>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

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

} // namespace fileio
