#include "formats/sfz/SaveWithSamples.h"

#include "fileio/BackupCopies.h"
#include "fileio/FileId.h"
#include "fileio/ReplacementFile.h"
#include "fileio/WholeFileWrite.h"
#include "formats/sfz/SfzNameReadBack.h"
#include "formats/sfz/SfzWriter.h"
#include "model/DocumentFileQuestion.h"
#include "model/NoZonesToWrite.h"
#include "model/TextFileWrite.h"
#include "model/UpdateGuards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>

#include <fcntl.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

const char kNotAllFound[] =
    "Sorry, not all audio files could be found!\n\n"
    "This function creates a folder '%1' in the destination directory and copies all audio files into "
    "this folder.\n\n"
    "Afterwards, the instrument's zones play the copies in this new folder. But if not all files are "
    "available, this function makes no sense...";

const char kNotAFile[] =
    "Sorry, the sample of zone %1 is not an audio file!\n\n"
    "%2\n\n"
    "This function copies only files into the samples folder, no folders. Please choose a sample file for this "
    "zone!";

const char kSameFileName[] =
    "Sorry, the same file name %1 is used for different files!\n\n"
    "This function copies all samples into a common folder and would therefore overwrite the two files with a "
    "single file in the new folder. Please rename one of the sample files and change the mapping so that they "
    "can be copied into a common folder!";

const char kFolderProblem[] =
    "Sorry, something went wrong here!!\n\n"
    "The folder where the samples have to be created has a problem. Please check the location of the "
    "destination file!";

const char kCopyFailed[] =
    "Sorry, something went wrong here!!\n\n"
    "The file %1 could not be copied to the destination folder! The copy process is aborted!";

const char kCopyIncomplete[] =
    "Sorry, something went wrong here!!\n\n"
    "The copy of the file %1 in the destination folder is missing or incomplete! The copy process is aborted!";

const char kCopyChanged[] =
    "Sorry, something went wrong here!!\n\n"
    "The copy of the file %1 in the destination folder was changed by another program right after it was written! "
    "The copy process is aborted!";

const char kNotAllCopied[] =
    "Sorry, something went wrong here!!\n\n"
    "For some reason not all files could be copied to the destination folder! The copy process is aborted!";

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The last field of a path split at "/": empty when it ends in "/".
QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// What became of one copy: copied (code 0), or in place but changed right
// after (code one of fileio::isAfterSave), or the reason it could not be,
// with the file that reason is about.
struct Copied {
    int code = 0;
    QString reason;
    QString about; // the source, or the copy
    QString leftBehind; // what the copy left beside it (see ReplacementFile::leftBehind)
};

// Copies source to target through a new file that replaces the target only
// when complete, or into an existing copy itself where no new file could keep
// its owner, group, mode, attributes and names. A link in the folder is replaced as an entry, so
// the copy never lands where it points. What earlier saves left beside it is
// looked up in `listed`, the folder as read once for all the copies.
Copied copyFile(const QString& source, const QString& target, const std::shared_ptr<const fileio::LeftInFolder>& listed)
{
    const auto failed = [](int code, QString reason, const QString& about) {
        return Copied{code, std::move(reason), about, {}};
    };
    // Only a regular file is opened: a pipe put at the path would block the copy.
    struct stat st {};
    int openError = 0;
    const fileio::UniqueFd in = fileio::openFile(AT_FDCWD, QFile::encodeName(source).constData(), O_RDONLY, st, openError);
    if (!in.valid())
        return failed(openError, fileio::reasonText(openError), source);
    fileio::WholeFileWrite copy;
    copy.useListing(listed);
    if (const int made = copy.createForEntry(target, qint64(st.st_size)))
        return failed(made, copy.reason(made), target);
    constexpr qint64 kChunk = 1 << 20;
    QByteArray bytes(kChunk, Qt::Uninitialized);
    for (qint64 pos = 0;;) {
        const qint64 got = fileio::readAt(in.get(), bytes.data(), kChunk, pos);
        if (got < 0) {
            const int error = errno;
            return failed(error, qt_error_string(error), source);
        }
        if (got == 0)
            break;
        if (const int error = copy.append(bytes.left(got)))
            return failed(error, copy.reason(error), target);
        pos += got;
    }
    const int error = copy.commit(target);
    if (error && !fileio::isAfterSave(error))
        return failed(error, copy.reason(error), target);
    return Copied{error, {}, target, copy.leftBehind()};
}

// What repointing changes, put back unless the save went through (also when
// an exception leaves the save).
class RepointUndo {
public:
    explicit RepointUndo(Instrument& ins) : m_ins(ins), m_offsetPath(ins.offsetPath())
    {
        m_paths.reserve(ins.ZoneSamples.size());
        for (const mp_Zones& z : ins.ZoneSamples)
            m_paths.push_back({z.pathtosample, z.Samplename});
    }
    ~RepointUndo()
    {
        if (m_kept)
            return;
        for (size_t i = 0; i < m_paths.size() && i < m_ins.ZoneSamples.size(); ++i) {
            m_ins.ZoneSamples[i].pathtosample = m_paths[i].first;
            m_ins.ZoneSamples[i].Samplename = m_paths[i].second;
        }
        m_ins.setOffsetPath(m_offsetPath);
    }
    void keep() { m_kept = true; }
    RepointUndo(const RepointUndo&) = delete;
    RepointUndo& operator=(const RepointUndo&) = delete;

private:
    Instrument& m_ins;
    QString m_offsetPath;
    std::vector<std::pair<QString, QString>> m_paths;
    bool m_kept = false;
};

} // namespace

bool CheckSamplesForCollecting(const Instrument& ins, Host& host, const QString& sfzFileName)
{
    if (!ins.CheckIfFilesExistFast()) {
        const QString fileName =
            sfzFileName.isEmpty() ? ins.instrumentName().trimmed() + QStringLiteral(".sfz") : sfzFileName;
        QStringList missing = ins.MissingSampleFiles();
        for (QString& path : missing)
            path = QDir::toNativeSeparators(path);
        host.showMessage(text(kNotAllFound).arg(SamplesFolderName(fileName)),
                         QStringLiteral("Missing files:\n") + missing.join(u'\n'));
        return false;
    }
    const qint64 count = static_cast<qint64>(ins.ZoneSamples.size());
    // Only regular files can be copied: a zone whose path names its folder
    // (no sample name) or anything else is refused before anything is done.
    // One file reached by two paths (a link, a hard link) is still one file.
    std::vector<fileio::FileId> identities;
    identities.reserve(ins.ZoneSamples.size());
    for (qint64 i = 0; i < count; ++i) {
        if (ins.isGeneratorZone(i)) {
            identities.emplace_back(); // no file to copy
            continue;
        }
        const QString path = ins.GetCompleteSamplePath(i);
        const std::optional<fileio::FileId> id = fileio::FileId::ofPath(path);
        if (path.isEmpty() || !QFileInfo(path).isFile() || !id) {
            host.showMessage(text(kNotAFile).arg(i).arg(QDir::toNativeSeparators(path)));
            return false;
        }
        identities.push_back(*id);
    }
    // Names compared without letter case: the folder must also hold them
    // apart where the file system ignores case.
    QHash<QString, fileio::FileId> firstFileOfName;
    QSet<QString> clashing;
    std::vector<QString> names;
    names.reserve(ins.ZoneSamples.size());
    for (qint64 i = 0; i < count; ++i) {
        if (ins.isGeneratorZone(i))
            continue;
        const QString name = fileNameOf(ins.GetCompleteSamplePath(i)).toLower();
        names.push_back(name);
        const auto it = firstFileOfName.constFind(name);
        if (it == firstFileOfName.constEnd())
            firstFileOfName.insert(name, identities[static_cast<size_t>(i)]);
        else if (*it != identities[static_cast<size_t>(i)])
            clashing.insert(name);
    }
    for (const QString& name : names) {
        if (clashing.contains(name)) {
            host.showMessage(text(kSameFileName).arg(name));
            return false;
        }
    }
    return true;
}

QString SamplesFolderName(const QString& sfzFileName)
{
    const QString stem = sfzFileName.size() >= 4 ? sfzFileName.chopped(4) : QString();
    return (stem.trimmed() + QStringLiteral(" Samples")).trimmed();
}

QString CompleteSFZFilePath(const QString& chosenPath)
{
    const QString name = QFileInfo(chosenPath).fileName();
    if (name.right(4).toLower() == QLatin1String(".sfz"))
        return chosenPath;
    return chosenPath + QStringLiteral(".sfz");
}

SaveWithSamplesResult SaveSFZWithSamples(Instrument& ins, const Preferences& prefs, Host& host,
                                         const QString& chosenPath)
{
    if (ins.ZoneSamples.empty() || chosenPath.isEmpty())
        return SaveWithSamplesResult::Cancelled;
    // Checked again: the panel may have changed a sample while the save
    // dialog was open.
    const QFileInfo sfzFile(CompleteSFZFilePath(chosenPath));
    if (!CheckSamplesForCollecting(ins, host, sfzFile.fileName()))
        return SaveWithSamplesResult::Refused;

    const QString sfzPath = sfzFile.absoluteFilePath();
    // Over the document's own file: another program's change since the open
    // or the last save is lost only when the user says so, asked before the
    // folder and the copies are made.
    DocumentFileQuestion question(ins, host, sfzPath);
    if (!question.askBeforehand())
        return SaveWithSamplesResult::Cancelled;

    if (prefs.prefs_alwayssortzones)
        ins.SortZones();

    const QString parentPath = sfzFile.absolutePath();
    if (!QFileInfo(parentPath).isDir()) {
        host.showMessage(text(kFolderProblem));
        return SaveWithSamplesResult::Refused;
    }
    const QString folderName = SamplesFolderName(sfzFile.fileName());
    // The file names the folder in its default_path: it must read back.
    if (const QString why = SfzNameReadBack().problem(SfzNamedValue::DefaultPath, folderName + u'/');
        !why.isEmpty()) {
        host.showMessage(QStringLiteral("The samples folder \"%1\" cannot be named in an SFZ file: its name %2.")
                             .arg(folderName, why),
                         QStringLiteral("Please choose another file name."));
        return SaveWithSamplesResult::Refused;
    }
    const QString folderPath = QDir(parentPath).filePath(folderName);
    QFileInfo folder(folderPath);
    if (folder.isDir()) {
        const int answer = host.ask(
            QStringLiteral("The folder ") + folderName + QStringLiteral(" already exists!"),
            {QStringLiteral("Cancel"), QStringLiteral("Overwrite")},
            QStringLiteral("Should the samples be copied into this already existing folder? The files with the "
                           "same file name will be overwritten without further queries!"));
        if (answer != 1)
            return SaveWithSamplesResult::Cancelled;
    } else if (!folder.exists() && !folder.isSymLink()) {
        if (::mkdir(QFile::encodeName(folderPath).constData(), 0777) != 0) {
            const QString reason = qt_error_string(errno);
            host.showMessage(text(kFolderProblem), QDir::toNativeSeparators(folderPath) + u'\n' + reason);
            return SaveWithSamplesResult::Refused;
        }
    }
    folder.refresh();
    if (!folder.isDir()) {
        host.showMessage(text(kFolderProblem),
                         QDir::toNativeSeparators(folderPath) + QStringLiteral("\nIt is not a folder."));
        return SaveWithSamplesResult::Refused;
    }

    // Copy every sample file once, then check every copy, before any zone
    // is touched.
    const qint64 count = static_cast<qint64>(ins.ZoneSamples.size());
    std::vector<QString> sources;
    std::vector<QString> names;
    sources.reserve(ins.ZoneSamples.size());
    names.reserve(ins.ZoneSamples.size());
    for (qint64 i = 0; i < count; ++i) {
        const QString path = ins.GetCompleteSamplePath(i);
        sources.push_back(path);
        names.push_back(fileNameOf(path));
    }
    const QDir target(folderPath);
    // What earlier saves left there, read once for all the copies.
    const std::shared_ptr<const fileio::LeftInFolder> listed = fileio::LeftInFolder::read(folderPath);
    QSet<QString> copied;
    QSet<QString> changedRightAfter; // by another program, once the copy held its path
    for (size_t i = 0; i < sources.size(); ++i) {
        if (ins.isGeneratorZone(static_cast<qint64>(i)))
            continue;
        if (copied.contains(names[i]))
            continue; // one file used by several zones
        const QString dest = target.filePath(names[i]);
        const std::optional<fileio::FileId> source = fileio::FileId::ofPath(sources[i]);
        // A sample that already lies in the folder is its own copy; a link
        // there is replaced by a copy of the file.
        if (!source || QFileInfo(dest).isSymLink() || source != fileio::FileId::ofPath(dest)) {
            const Copied copy = copyFile(sources[i], dest, listed);
            // A copy in place that another program changed right after is
            // said so; the check of every copy below decides what follows.
            if (fileio::isAfterSave(copy.code)) {
                ReportChangedRightAfter(host, dest, copy.code, copy.leftBehind);
                changedRightAfter.insert(names[i]);
            } else if (copy.code) {
                host.showMessage(text(kCopyFailed).arg(names[i]),
                                 QDir::toNativeSeparators(copy.about) + u'\n' + copy.reason);
                return SaveWithSamplesResult::Refused;
            } else {
                ReportLeftBehind(host, dest, copy.leftBehind);
            }
        }
        copied.insert(names[i]);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        if (ins.isGeneratorZone(static_cast<qint64>(i)))
            continue;
        const QFileInfo source(sources[i]);
        const QFileInfo copy(target.filePath(names[i]));
        if (!copy.isFile() || !source.isFile() || copy.size() != source.size()) {
            host.showMessage(text(changedRightAfter.contains(names[i]) ? kCopyChanged : kCopyIncomplete).arg(names[i]),
                             QDir::toNativeSeparators(copy.absoluteFilePath()));
            return SaveWithSamplesResult::Refused;
        }
    }

    SaveWithSamplesResult result = SaveWithSamplesResult::Refused;
    {
        // The panel's commit must not write an old sample name back into the
        // active zone while a message box runs its event loop.
        UpdateFlagGuard holdPanel(ins);
        RepointUndo undo(ins);

        QString folderNative = QDir::toNativeSeparators(folder.absoluteFilePath());
        if (!folderNative.endsWith(u'/'))
            folderNative += u'/';
        ins.setOffsetPath({});
        for (qint64 i = 0; i < count; ++i) {
            if (ins.isGeneratorZone(i))
                continue;
            mp_Zones& z = ins.ZoneSamples[static_cast<size_t>(i)];
            z.pathtosample = folderNative;
            z.Samplename = names[static_cast<size_t>(i)];
        }

        if (!ins.CheckIfFilesExistFast()) {
            host.showMessage(text(kNotAllCopied));
        } else {
            const QString sfzText = SaveSFZFile(ins, prefs, sfzPath, -1);
            const TextFileWrite written = WriteSFZFile(sfzPath, sfzText, host, question.mayReplace());
            switch (written) {
            case TextFileWrite::Written:
            case TextFileWrite::ChangedRightAfter:
                // Written either way: the zones keep pointing at the copies
                // in place, and the file is the opened one.
                undo.keep();
                ins.OriginalOpenSFZFile = sfzPath;
                ins.OriginalOpenSFZFileSeen = written == TextFileWrite::Written
                    ? SeenFile::holding(sfzPath, sfzText.toUtf8())
                    : SeenFile::notOurs();
                ins.sampleFilesRenamedOnDisk = false;
                ins.OriginalSFZFileWindows1252 = false;
                ins.openValueChanges.clear();
                host.setWindowTitle(host.strAppNameAndVersion() + QStringLiteral(" - ") + sfzFile.fileName());
                result = written == TextFileWrite::Written ? SaveWithSamplesResult::Saved
                                                           : SaveWithSamplesResult::SavedButChanged;
                break;
            case TextFileWrite::NothingToWrite: // the save told why it wrote nothing
            case TextFileWrite::Kept:
                break;
            case TextFileWrite::Failed:
                break;
            }
        }
    }
    // The zone list and the panel show the zones' new (or restored) names.
    host.refillZoneList();
    host.CheckGroupsUndPasseFelderAn();
    return result;
}

SaveWithSamplesResult SaveSFZWithSamplesCommand(Instrument& ins, const Preferences& prefs, Host& host)
{
    if (TellNoZonesToWrite(ins, host))
        return SaveWithSamplesResult::Refused;
    if (!CheckSamplesForCollecting(ins, host))
        return SaveWithSamplesResult::Refused;
    const QString chosen = host.chooseSaveFile(QStringLiteral("Save SFZ instrument with samples"),
                                               ins.instrumentName().trimmed() + QStringLiteral(".sfz"),
                                               {QStringLiteral("SFZMultisample")});
    if (chosen.isEmpty())
        return SaveWithSamplesResult::Cancelled;
    return SaveSFZWithSamples(ins, prefs, host, chosen);
}
