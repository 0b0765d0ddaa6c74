#pragma once

#include "fileio/FileId.h"
#include "fileio/FileIo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

class Instrument;

// Renaming sample files, or only the zones' sample names, by a search mask,
// a text to replace and its replacement. The rule only computes names; the
// plan decides what a run would do and checks it; applying carries it out.
namespace SampleRename {

// The zone's new sample name, or the empty text when it gets none: the mask
// (when not empty) must occur in the name; a "*" in the text to replace puts
// the new text plus the kept extension in place of the whole name, an empty
// one puts the new text in front, any other is replaced everywhere. Then
// %nr%, %nn%, %gn% and %gr% expand (root key as 000, note name, group name,
// group number from 1). Letter case is ignored throughout. An index outside
// the zones gives the empty text.
QString rf_renamefile(const Instrument& ins, qint64 zoneIndex, const QString& searchMask,
                      const QString& replaceThis, const QString& withThis);

// The name a file takes on disk for the rule's result: a result without a
// folder part keeps the old name's folder part (the file stays in its
// sub-folder); any other result is the name as it stands.
QString nameOnDisk(const QString& oldName, const QString& ruleResult);

// Whether the zone's sample file can be renamed: its complete path is
// absolute and names an existing entry that is no folder and is writeable.
bool GibtEsDateiAufFestplatte(const Instrument& ins, qint64 zoneIndex);

// GibtEsDateiAufFestplatte for the zones of a list, one after another: the
// folder of the last zone stays open, so that a zone in the same folder costs
// a look-up of its file name alone.
class RenameableFiles {
public:
    explicit RenameableFiles(const Instrument& ins) : m_ins(ins) {}
    RenameableFiles(const RenameableFiles&) = delete;
    RenameableFiles& operator=(const RenameableFiles&) = delete;
    bool operator()(qint64 zoneIndex);

private:
    const Instrument& m_ins;
    QByteArray m_folder;
    fileio::UniqueFd m_folderFd;
};

// Why the instrument's file cannot carry a sample name, as a phrase behind
// "the new name" ("holds a line break"); empty when it can. generator: the
// name is meant as a sound the player makes. The editor passes the SFZ
// writer's rule (formats/sfz/SfzNameReadBack.h).
using NameCheck = std::function<QString(const QString& name, bool generator)>;

struct Request {
    NameCheck carried; // empty: every name can be carried
    QString searchMask;
    QString replaceThis;
    QString withThis;
    qint64 group = 0;       // the group whose zones are in scope
    bool allGroups = false; // every zone, whatever its group
    bool namesOnly = false; // only the names in the instrument, no file is touched
};

struct Plan {
    // Names only: each zone in scope with a new name, in zone order.
    struct NameChange {
        qint64 zone;
        QString newName;
    };
    // On disk: one move per file, named after the first zone in scope that
    // reaches it (paths through linked folders and hard links are one file).
    struct FileMove {
        qint64 zone;
        QString from;     // complete path now
        QString to;       // complete path afterwards, in the same folder
        QString fileName; // the new last part of the name
        std::optional<fileio::FileId> file; // the file itself, whatever path reaches it
    };
    bool namesOnly = false;
    std::vector<NameChange> nameChanges;
    std::vector<FileMove> moves;
    // Lines naming new names that clash with each other or with existing
    // files. While any is there the plan must not be applied.
    QStringList clashes;
    // Files (or, names only, zones) that will keep their names, with the reason.
    QStringList skipped;

    bool refused() const { return !clashes.isEmpty(); }
};

// What a run would do, changing nothing. Every new name must be carried
// (request.carried): names only, the whole name (a generator's when the old
// one was too); on disk, the file-name part.
// On disk a new name must also keep the file in its folder (same folder
// part, a file-name part that is not empty, "." or "..") and hold no NUL.
// Zones and files that may not take their new name are skipped and listed,
// each with its reason. Two files given one name, or a name that another
// existing file holds, are clashes.
Plan planSampleRename(const Instrument& ins, const Request& request);

struct Result {
    int filesRenamed = 0;
    int zonesRenamed = 0;
    // The plan's skipped names and every rename refused (by the system,
    // or for another program's work on the names meanwhile), with the
    // reason and what a refused rename left; also a rename that left
    // another program's file at the old name.
    QStringList notRenamed;
};

// Carries out a plan that is not refused. On disk a zone takes its new name
// only once its file was renamed, and then every zone of any group that
// reached that file, by whatever path, follows it. Never replaces an
// existing file (where the system has neither a rename that never replaces
// nor hard links, the last look at the new name is right before the rename),
// and a file's old name goes only while its new one holds it: wherever
// another program took the new name, the file keeps its old one. Each file
// is renamed within its folder as fileio's path walker opens it, every link
// on the way followed by the writers' one rule, the last part too: an entry
// whose link that rule does not follow, or that no longer reaches the file
// the plan found there, is not renamed.
Result applySampleRename(Instrument& ins, const Plan& plan);

// Tests only: the moments of a file's rename at which another program may
// act, and file systems that lack the renames that never replace.
enum class RenameStep {
    Rename, // after the look at the new name, before the last look at the old one and the rename
    BeforeRename, // right before the rename itself, after the last look; a plain rename, which may replace,
                  // looks at both names once more after it
    Unlink, // by a hard link: right after the new name's link, before the looks that lead to the old name's removal
    BeforeRemoval, // by a hard link: right before the old name is moved aside, ahead of the last look at the
                   // new name and the removal
    Removal, // by a hard link: after the last look at the new name, right before the old name's removal
};
struct RenameSeam {
    std::function<void(RenameStep step, const QString& from)> act; // with the move's old path
    int lacking = 0; // 1: no rename that never replaces; 2: no hard links either
    // Each removal of a name of its own (a name the old one was moved
    // aside to) fails with the errno it gives (0: none).
    std::function<int()> removalRefused = {};
};
// Holds until the next call; an empty seam ends it.
void setRenameSeamForTesting(RenameSeam seam);

} // namespace SampleRename
