#pragma once

#include "fileio/FileIo.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace fileio {

// A new file written beside the one it replaces, put in its place by rename
// only once its data is synced; removed when it goes without that.
class ReplacementFile {
public:
    // Beside `target` (a link followed to its file), with the permissions,
    // owner, group and extended attributes (the ACL among them) of the open
    // file `original`. 0, or the errno of the failure.
    int create(const QString& target, int original);
    // Beside the folder entry `target`, which the rename replaces as it is
    // (a link as a link), with the mode a new file gets (0666 less the
    // umask). 0, or the errno of the failure.
    int createForEntry(const QString& target);
    ~ReplacementFile() { discard(); }
    ReplacementFile() = default;
    ReplacementFile(ReplacementFile&&) noexcept = default;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int fd() const { return m_fd.get(); }
    // Syncs the data and renames the file over the target: 0, or the errno
    // of the failure, the target then left as it was. `target` names the
    // file for the sync's test seam.
    int commit(const QString& target)
    {
        const int error = sync(target);
        return error ? error : rename();
    }
    // The two steps of commit(), for a check between them; a failed step
    // discards the new file.
    int sync(const QString& target);
    int rename();
    void discard();

private:
    UniqueFd m_fd;
    QByteArray m_path;   // the new file's
    QByteArray m_target; // the file it replaces, links followed
};

} // namespace fileio
