#include "RemovableAtEnd.h"

#include <QFile>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// nftw's callbacks take no context.
thread_local size_t rootLength = 0;

int ownersPermissionsBack(const char* path, const struct stat* st, int type, struct FTW*)
{
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
    return 0;
}

bool isUtf8(const char* bytes)
{
    const QByteArray b = QByteArray::fromRawData(bytes, qsizetype(std::strlen(bytes)));
    return QString::fromUtf8(b).toUtf8() == b;
}

int removeNamesNotUtf8(const char* path, const struct stat*, int type, struct FTW*)
{
    if (std::strlen(path) <= rootLength || isUtf8(path + rootLength))
        return 0;
    if (type == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

} // namespace

RemovableAtEnd::RemovableAtEnd(const QString& path) : m_path(QFile::encodeName(path)) {}

RemovableAtEnd::~RemovableAtEnd()
{
    // A folder is entered only once it may be: its permissions first, from the top.
    ::nftw(m_path.constData(), ownersPermissionsBack, 16, FTW_PHYS);
    rootLength = size_t(m_path.size());
    ::nftw(m_path.constData(), removeNamesNotUtf8, 16, FTW_PHYS | FTW_DEPTH);
}
