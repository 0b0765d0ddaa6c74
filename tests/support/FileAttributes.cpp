#include "FileAttributes.h"

#include <QFile>
#include <QtEndian>

#include <sys/types.h>
#include <sys/xattr.h>

std::optional<QByteArray> attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    if (n < 0)
        return std::nullopt;
    value.resize(n);
    return value;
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
