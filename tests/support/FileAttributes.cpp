#include "FileAttributes.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

std::optional<QByteArray> attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    if (n < 0)
        return std::nullopt;
    value.resize(n);
    return value;
}

bool makePrivateTo(const QString& path, uid_t owner, QString* whyNot)
{
    const QByteArray native = QFile::encodeName(path);
    EXPECT_EQ(::chmod(native.constData(), 0640), 0);
    const auto refused = [&](const char* what) {
        if (whyNot)
            *whyNot = QStringLiteral("the file system keeps no %1 here (%2)")
                          .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::setxattr(native.constData(), "user.origin", "field", 5, 0) != 0)
        return refused("extended attributes");
    // Without an ACL on the old file, a lost ACL could not show.
    const QByteArray acl = someAcl();
    if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
        return refused("ACL");
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(native.constData(), owner, owner), 0);
    }
    return true;
}

QByteArray someAcl()
{
    const auto le = [](quint32 v, int bytes) {
        QByteArray out(4, '\0');
        qToLittleEndian(v, out.data());
        return out.left(bytes);
    };
    const auto entry = [&le](quint16 tag, quint16 perm, quint32 id) { return le(tag, 2) + le(perm, 2) + le(id, 4); };
    return le(2, 4) + entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 6, 4242) + entry(0x04, 4, 0xFFFFFFFF)
        + entry(0x10, 6, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
}

KeptAttributes KeptAttributes::of(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_uid, st.st_gid, st.st_mode, attribute(path, "user.origin").value_or("<none>"),
            attribute(path, "system.posix_acl_access").value_or("<none>")};
}

void PrintTo(const KeptAttributes& kept, std::ostream* os)
{
    *os << kept.uid << ':' << kept.gid << " mode " << std::oct << kept.mode << std::dec << " origin "
        << kept.origin.toStdString() << " acl " << kept.acl.toHex().toStdString();
}
