#include "FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

namespace {

// The tool's output, or none where it failed: `whyNot` then says why.
std::optional<QByteArray> runTool(const QString& tool, const QStringList& arguments, QString* whyNot)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << tool.toStdString() << " cannot be run (" << process.errorString().toStdString()
                      << "): scripts/packages.sh installs it";
        if (whyNot)
            *whyNot = tool + QStringLiteral(" cannot be run");
        return std::nullopt;
    }
    process.waitForFinished();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (whyNot)
            *whyNot = tool + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace

bool setAclWithTool(const QString& path, const QString& entries, QString* whyNot)
{
    return runTool(QStringLiteral("setfacl"), {QStringLiteral("--set"), entries, path}, whyNot).has_value();
}

bool setAttributeWithTool(const QString& path, const QString& name, const QString& value, QString* whyNot)
{
    return runTool(QStringLiteral("setfattr"), {QStringLiteral("-n"), name, QStringLiteral("-v"), value, path}, whyNot)
        .has_value();
}

QString aclWithTool(const QString& path)
{
    QString whyNot;
    const std::optional<QByteArray> out = runTool(
        QStringLiteral("getfacl"),
        {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), QStringLiteral("--no-effective"), path}, &whyNot);
    return out ? QString::fromUtf8(*out).trimmed() : QStringLiteral("<%1>").arg(whyNot);
}

bool setFlagsWithTool(const QString& path, const QString& change, QString* whyNot)
{
    return runTool(QStringLiteral("chattr"), {change, path}, whyNot).has_value();
}

QString flagsWithTool(const QString& path)
{
    QString whyNot;
    const std::optional<QByteArray> out = runTool(QStringLiteral("lsattr"), {QStringLiteral("-d"), path}, &whyNot);
    // "--S---d-------e------- path"
    return out ? QString::fromUtf8(out->left(out->indexOf(' '))) : QStringLiteral("<%1>").arg(whyNot);
}

std::unique_ptr<QTemporaryDir> folderWithFlags(QString* whyNot)
{
    for (const QString& where : {QDir::tempPath(), QDir::currentPath()}) {
        auto dir = std::make_unique<QTemporaryDir>(where + QStringLiteral("/flags-XXXXXX"));
        const QString probe = dir->filePath(QStringLiteral("probe"));
        if (!dir->isValid() || !QFile(probe).open(QIODevice::WriteOnly))
            continue;
        if (setFlagsWithTool(probe, QStringLiteral("+dS"), whyNot) && QFile::remove(probe))
            return dir;
    }
    return nullptr;
}

bool setCapabilitiesWithTool(const QString& path, const QString& capabilities, QString* whyNot)
{
    return runTool(QStringLiteral("setcap"), {capabilities, path}, whyNot).has_value();
}

QString capabilitiesWithTool(const QString& path)
{
    QString whyNot;
    const std::optional<QByteArray> out = runTool(QStringLiteral("getcap"), {path}, &whyNot);
    if (!out)
        return QStringLiteral("<%1>").arg(whyNot);
    // "path cap_net_raw=ep", or nothing
    const QString line = QString::fromUtf8(*out).trimmed();
    return line.isEmpty() ? QString() : line.mid(path.size() + 1);
}
