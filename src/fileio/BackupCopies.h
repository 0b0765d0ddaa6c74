#pragma once

#include "fileio/ContentDigest.h"
#include "fileio/FileId.h"
#include "fileio/FileIo.h"
#include "fileio/SideNames.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <vector>

// The copy of a file's old contents that a write into the file itself keeps
// beside it until the new contents are in (InPlaceReplacement.h), under a
// name a user sees and knows for a backup: "Piano.sfz.zonaris-backup", or
// "Piano.sfz.zonaris-backup-2" up to "-9" where earlier copies hold the
// names before. A write that finishes removes its own copy; one found
// beside a file is that of a write that did not finish (killed, or the
// power gone), or whose old contents could not be put back: the file may
// be torn, and the copy is left for the user.
//
// Any program may put a file at such a name (a user's own `cp`), so each
// copy carries a mark from the moment it is made, the extended attribute
// user.zonaris.copy: the copy's own identity (its inode and birth time, so
// that a file copied with its attributes carries a mark of another), where
// the copy's name is cut (fittedName) the whole name of the file it copies,
// and once it holds all of the old contents, synced, their size and digest.
// Not the file's identity: a later save that replaces the file gives it a
// new one, and the copy is a save's copy still. Only a file whose mark
// names itself is a save's copy, and only of the file its name, or its
// mark where the name is cut, names; only such a copy of this user's that
// holds nothing the file lacks is ever removed. Where the file system keeps
// no such attributes, no copy can be told for a save's, and none is
// removed.
namespace fileio {

// What a save of a file that did not finish left beside it, or another
// file at the name of a copy.
struct LeftBehind {
    enum class Kind {
        Differs,    // a save's whole copy of its old contents, which differ from what it holds: the file may be torn
        Same,       // a save's whole copy that holds just what the file holds: the file is whole
        Incomplete, // a save's copy, stopped before it wrote into the file, of its first `size` bytes (0: empty)
        Changed,    // a save's copy that holds neither what that save copied nor the file's first bytes
        Unreadable, // a regular file that could not be read (`error`): the file may be torn, and it cannot be compared
        Foreign,    // a file that bears no save's mark of a copy of the file
        Temporary,  // a hidden file of a save that was to take the file's place
        RenameLink, // a second name of the file (.zonaris-rename-PID-…) that a rename of it that did not finish left
    };
    Kind kind = Kind::Differs;
    QByteArray name; // in the folder
    QString path;
    QString of; // the other name of the file whose copy it is; empty for the file's own name
    FileId id;
    struct timespec ctime {};
    qint64 size = 0;
    uid_t owner = 0;
    qint64 fileSize = -1;   // what the file held when looked at
    bool sameAsFile = false; // Foreign: it holds just what the file holds
    bool wasWhole = false;   // Changed: the save had copied all of the old contents
    bool marksKept = true;   // Foreign: the file system keeps the mark a save gives its copies
    int error = 0;           // Unreadable: why (EACCES, EPERM: this user may not read it)
    bool saved = false;      // the file was written since the look: fileSize is what that write left
    bool ownerMayWrite = true; // another user's: that user may write the file, and so save it
    mode_t mode = 0;           // a copy's, as found
};

// The mark of a copy of the file `of` (its name in the folder) on the copy
// open as `copy`, as soon as it is made, and again once it holds all of the
// old contents, `size` bytes of `digest`, synced. 0, also where the file
// system keeps no such marks; or the errno. Either needs the copy's owner
// to have write permission on it right then.
int markCopy(int copy, const QByteArray& of);
int markCopyWhole(int copy, const QByteArray& of, qint64 size, const ContentDigest& digest);
// Tests only: the file system keeps no marks (as without user attributes).
void setCopyMarksUnkeptForTesting(bool unkept);

// The folder's entries read once, so that what saves left beside many files
// of one folder costs one reading.
class LeftInFolder {
public:
    // `folder` stays open while this is used; `folderPath` is empty for the root.
    LeftInFolder(int folder, const QByteArray& folderPath);
    // The folder at `path` opened and read, for many files of it; none where
    // it cannot be opened.
    static std::shared_ptr<const LeftInFolder> read(const QString& path);
    // The folder read.
    const FileId& folder() const { return m_folderId; }
    // Whether nothing a save or a rename leaves is there, and whether `name` is a link.
    bool empty() const { return m_copyNames.isEmpty() && m_temporary.isEmpty() && m_renameLinks.isEmpty(); }
    bool isLink(const QByteArray& name) const { return m_links.contains(name); }
    bool holdsLinks() const { return !m_links.isEmpty(); }
    // What saves that did not finish left beside the file `name` of the
    // folder, or beside another name of that file there (a hard link):
    // every regular file at a copy's name, each told for what it is, hidden
    // temporary files, and the second names of it that renames that did not
    // finish left; where no file is at `name` yet, the hidden files alone.
    // `except`, where given, is left out: a save's own new file. For a save
    // (`forSave`), an empty copy of this user's that its owner may not read
    // is given the mode a save's copy has before its first byte (0400), so
    // that its mark can be read; its mode is put back where it bears none.
    std::vector<LeftBehind> of(const QByteArray& name, const FileId* except = nullptr, bool forSave = false) const;

private:
    // The copies of the file's name `copyOf` (`other`: another name of it),
    // against the file open as `file` (-1 where it could not be read).
    // `fileSt` is the file's as found at its name.
    void copiesOf(const QByteArray& copyOf, bool other, int file, const struct stat& fileSt, bool forSave,
                  std::vector<LeftBehind>& found) const;
    // The copy `copy`, found as `st`, made readable to its owner and opened
    // as `read`, `opened`; whether it was.
    bool readableToItsOwner(const QByteArray& copy, const struct stat& st, UniqueFd& read, struct stat& opened) const;
    // The hidden files of saves of the file's name `of` that did not finish.
    void temporariesOf(const QByteArray& of, bool other, const FileId* except, std::vector<LeftBehind>& found) const;

    UniqueFd m_own; // where this opened the folder
    int m_folder;
    QByteArray m_path;
    FileId m_folderId;
    QSet<QByteArray> m_copyNames;                   // entries at names a copy may have
    QMultiHash<QByteArray, QByteArray> m_temporary; // hidden entries, by their stem
    QSet<QByteArray> m_renameLinks;                 // entries at the names a rename takes aside
    QMultiHash<quint64, QByteArray> m_byInode;      // every entry, where any of those is there
    QSet<QByteArray> m_links;
};

// The same beside the file `path` reaches, links followed.
std::vector<LeftBehind> leftBeside(const QString& path);
// The same for each of `count` paths (`pathAt`, absolute; empty ones left
// out), each folder read once: those with anything beside them, with what.
// `sameFolderAsBefore(i)`, where given, tells that path i lies in the folder
// of path i - 1 without forming it: a path of a folder that holds nothing a
// save leaves, and no link, is then not asked for.
std::vector<std::pair<QString, std::vector<LeftBehind>>> leftBesideEach(
    qsizetype count, const std::function<QString(qsizetype)>& pathAt,
    const std::function<bool(qsizetype)>& sameFolderAsBefore = {});

// For a save's message: each copy or hidden file named, as a clause ("a copy
// of its old contents from a save into it that did not finish, which may
// have left the file torn, stays as ..."); empty where none.
QString leftBehindClause(const std::vector<LeftBehind>& left);

// For the open's message about the file `fileName`: what saves that did not
// finish left beside it, and what the user may do with each.
struct LeftNotice {
    QString title; // empty where nothing was left
    QString explanation;
};
LeftNotice leftBehindNotice(const QString& fileName, const std::vector<LeftBehind>& left);
// The same for the samples of an instrument, each named by its path. No
// save of an instrument writes its samples, so none removes their copies.
LeftNotice leftBesideSamplesNotice(const std::vector<std::pair<QString, std::vector<LeftBehind>>>& samples);

// Whether a save that wrote the file may remove `left` once it is done: a
// save's copy of this user's that holds nothing the file lacked (Same, or
// Incomplete).
bool goesWithTheNextSave(const LeftBehind& left);
// `left` removed from the open `folder` where its name still holds it as it
// was looked at; whether it went.
bool removeLeftBehind(int folder, const LeftBehind& left);

} // namespace fileio
