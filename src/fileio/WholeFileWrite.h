#pragma once

#include "fileio/BackupCopies.h"
#include "fileio/InPlaceReplacement.h"
#include "fileio/ReplacementFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace fileio {

// A whole file written anew: by a new file renamed over it (ReplacementFile),
// or, where no new file could keep what the old one has, into the file
// itself (InPlaceReplacement). Either way the file keeps its owner, group,
// mode, ACL, attributes and names.
class WholeFileWrite {
public:
    // As ReplacementFile::createOver and createForEntry, where the new
    // contents will be about `size` bytes: 0, or the failure, the file then
    // as it was. `mayReplace`, where given, is asked at the plan's open of
    // an existing file, whichever way it is to be written; false: ECANCELED.
    // A yes holds for what the file held when asked: a file found to hold
    // anything else by the time it is written over (a write through a
    // shared mapping while the question was open moves no time) is left as
    // it is: kChangedMeanwhile.
    int createOver(const QString& target, qint64 size, const MayReplace& mayReplace = {});
    int createForEntry(const QString& target, qint64 size);
    // What earlier writes left in the folder is looked up in `listed` where
    // it is that folder, read once for many writes into it, not read anew.
    void useListing(std::shared_ptr<const LeftInFolder> listed) { m_listed = std::move(listed); }
    // As ReplacementFile's append() and commit(); a failure of the write
    // into the file itself puts its old contents back.
    int append(const QByteArray& bytes);
    int commit(const QString& target);

    // The reason of a failure; where the file was to be written into
    // itself, also why. Either names, as leftBehind() does, what earlier
    // writes of the file that did not finish left beside it (BackupCopies.h):
    // a copy of its old contents, where the file may be torn, or a hidden
    // file, or another file at a copy's name. A save's copy of this user's
    // that held nothing the file lacked goes once the file is written,
    // unnamed.
    QString reason(int error) const;
    QString leftBehind() const;
    // What a written file could not keep of the old one, as sentences.
    QString notKept() const;

private:
    int intoItselfWhereNeeded(int error, qint64 size);
    // What earlier writes of the planned file left beside it: named, or,
    // where it holds nothing the file lacks, removed once this write is done.
    void findBackups();
    void removeStaleBackups();
    // Once the file is written: what it holds then, for what is named.
    void sizesAfterWrite();
    QString reasonWithoutBackups(int error) const;
    // What the planned file holds, read through the plan's descriptor;
    // none where it cannot be read.
    std::optional<ContentDigest> plannedContents() const;

    ReplacementFile m_replacement;
    std::unique_ptr<InPlaceReplacement> m_inPlace;
    QString m_why; // what a new file could not keep
    std::vector<LeftBehind> m_named; // what was found beside the file when this write began and stays
    std::shared_ptr<const Folder> m_folder; // of the planned file
    QByteArray m_name;                      // of the planned file in m_folder
    std::shared_ptr<const LeftInFolder> m_listed;
    std::vector<LeftBehind> m_stale;       // found then, to go once this write is done
    bool m_begun = false;
    std::optional<ContentDigest> m_asked; // what the file held when mayReplace was asked
};

} // namespace fileio
