// The File menu's document commands: a new instrument, opening an SFZ file,
// importing an EXS24 file, saving, saving as, and the two exports.
#include "ui/main/Window1.h"

#include "formats/dspreset/DspresetExporter.h"
#include "formats/sfz/SfzWriter.h"
#include "model/DocumentFileQuestion.h"
#include "model/NoZonesToWrite.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

const QString kSfzType = QStringLiteral("SFZMultisample");
const QString kExsType = QStringLiteral("EXSFiles");
const QString kDspresetType = QStringLiteral("dspreset files (XML)");
const QString kSfzExtension = QStringLiteral(".sfz");
const QString kDspresetExtension = QStringLiteral(".dspreset");

const char kUnsupportedRefusal[] =
    "There were unsupported parameters in your file. Please use 'Save As...' and check the result carefully!";

// The file a command writes: the chosen one when its name ends in the
// extension (any letter case), else the chosen path with the extension
// appended. The dialog's own overwrite question concerned the name without
// it, so an existing file under the completed name is replaced only when
// the user says so. Empty: stop.
QString settleTarget(Window1& w, const QString& chosen, const QString& extension)
{
    if (chosen.isEmpty())
        return {};
    const QString name = QFileInfo(chosen).fileName();
    if (name.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    const QString completed = chosen + extension;
    if (QFileInfo::exists(completed)) {
        const int answer = w.ask(QStringLiteral("\"%1\" already exists. Do you want to replace it?")
                                     .arg(QFileInfo(completed).fileName()),
                                 {QStringLiteral("Cancel"), QStringLiteral("Replace")});
        if (answer != 1)
            return {};
    }
    return completed;
}

} // namespace

bool Window1::_FileNewMultisample_Action()
{
    // With unsaved changes the save-first question stands in for this one.
    commitBeforeCommand();
    if (!hasUnsavedChanges()) {
        if (!settings().prefs_nowarningfilenew) {
            const int answer = ask(QStringLiteral("Do you really want to create a new multisample?"),
                                   {QStringLiteral("Yes"), QStringLiteral("No")});
            if (answer != 0)
                return false;
        }
    } else if (!mayReplaceInstrument()) {
        return false;
    }
    instrument.InitClearMultisample();
    closeOriginalSfzReport();
    markInstrumentUnchanged();
    return false;
}

bool Window1::_FileOpenMultisample_Action()
{
    const QStringList files = chooseOpenFiles(QStringLiteral("Open SFZ instrument"), {kSfzType}, false);
    if (files.isEmpty())
        return false;
    // The reader makes the file the document only once it has loaded it; a
    // file it cannot take leaves the instrument and its document as they were.
    OpenSFZFile(files.first());
    return false;
}

bool Window1::_FileImportEXS24_Action()
{
    const QStringList files = chooseOpenFiles(QStringLiteral("Import EXS24 instrument"), {kExsType}, false);
    if (files.isEmpty() || !QFileInfo::exists(files.first()))
        return false;
    OpenEXSFileEndian(files.first());
    return false;
}

namespace {

// Save and save as from the settled target on: the optional sort, the text,
// the write, and only after a complete write the document and the title.
// Whether it was written.
bool writeInstrument(Window1& w, const QString& target)
{
    Instrument& ins = w.instrument;
    const Preferences& prefs = w.settings();
    // A value typed just before the shortcut is in the model before the text,
    // and in its own zone before the sort renumbers the zones.
    w.commitBeforeCommand();
    if (prefs.prefs_alwayssortzones)
        ins.SortZones();
    const QString text = SaveSFZFile(ins, prefs, target, -1);
    if (text.trimmed().isEmpty())
        return false;
    // Another program's change since the open or the last save (a text
    // editor's, a watcher's) is lost only when the user says so.
    DocumentFileQuestion question(ins, w, target);
    const TextFileWrite written = WriteSFZFile(target, text, w, question.mayReplace());
    const QByteArray bytes = text.toUtf8();
    if (written != TextFileWrite::Written && written != TextFileWrite::ChangedRightAfter)
        return false;
    // Written, also where another program changed it right after: the file
    // is the document, but it holds what that program left there, so the
    // instrument is not taken as saved.
    ins.OriginalOpenSFZFile = target;
    ins.OriginalOpenSFZFileSeen =
        written == TextFileWrite::Written ? SeenFile::holding(target, bytes) : SeenFile::notOurs();
    w.setWindowTitle(w.strAppNameAndVersion() + QStringLiteral(" - ") + QFileInfo(target).fileName());
    // The preview's paths are seen from the file just written.
    w.FallsSichtbarAktualisiereSFZPreview();
    if (written == TextFileWrite::ChangedRightAfter)
        return false;
    ins.sampleFilesRenamedOnDisk = false;
    ins.OriginalSFZFileWindows1252 = false;
    ins.openValueChanges.clear();
    w.markInstrumentUnchanged();
    return true;
}

QString askSfzTarget(Window1& w, const QString& title)
{
    // The document's own file, wherever it was opened from or last saved to:
    // the dialog starts in its folder with its name.
    const QString document = w.instrument.OriginalOpenSFZFile;
    const QString suggested = document.isEmpty() ? w.instrument.instrumentName().trimmed() + kSfzExtension
                                                 : QFileInfo(document).absoluteFilePath();
    return settleTarget(w, w.chooseSaveFile(title, suggested, {kSfzType}), kSfzExtension);
}

} // namespace

bool Window1::_FileSaveas_Action()
{
    if (TellNoZonesToWrite(instrument, *this))
        return true;
    const QString target = askSfzTarget(*this, QStringLiteral("Save SFZ instrument as"));
    if (!target.isEmpty())
        writeInstrument(*this, target);
    return false;
}

namespace {

// The plain save; whether the file was written.
bool saveInstrument(Window1& w)
{
    Instrument& ins = w.instrument;
    if (ins.KeinSpeichernDaUnsupportedParams) {
        w.showMessage(QString::fromLatin1(kUnsupportedRefusal));
        return false;
    }
    const QString target = ins.OriginalOpenSFZFile.isEmpty()
        ? askSfzTarget(w, QStringLiteral("Save SFZ instrument"))
        : settleTarget(w, ins.OriginalOpenSFZFile, kSfzExtension);
    return !target.isEmpty() && writeInstrument(w, target);
}

} // namespace

bool Window1::_FileSaveMultisample_Action()
{
    if (TellNoZonesToWrite(instrument, *this))
        return true;
    saveInstrument(*this);
    return false;
}

bool Window1::hasUnsavedChanges() const
{
    // Nothing a save would write without zones.
    return !instrument.ZoneSamples.empty()
        && (instrument.sampleFilesRenamedOnDisk || m_savedInstrument.differsFrom(instrument));
}

bool Window1::mayReplaceInstrument(const QString& incoming)
{
    if (m_replacementAnswered)
        return true;
    // A value typed just before the command is part of the instrument, and
    // of the title's mark while the question is open.
    commitBeforeCommand();
    showModifiedMark();
    if (!hasUnsavedChanges())
        return true;
    const QString saveFirst = incoming.isEmpty()
        ? QStringLiteral("Do you want to save the instrument first?")
        : QStringLiteral("Do you want to save the instrument before \"%1\" opens?").arg(incoming);
    QString question;
    QString why;
    if (instrument.sampleFilesRenamedOnDisk) {
        question = QStringLiteral("Sample files of this instrument were renamed on disk. ") + saveFirst;
        // An imported EXS24 instrument, or one made here, has no SFZ file yet.
        why = instrument.OriginalOpenSFZFile.isEmpty()
            ? QStringLiteral("Unless it is saved, no file on disk names the sample files by their new names.")
            : QStringLiteral("Unless it is saved, its SFZ file on disk still names the sample files by their old "
                             "names.");
    } else {
        question = QStringLiteral("This instrument has changes that were not saved. ") + saveFirst;
        why = QStringLiteral("Unless it is saved, the changes are lost.");
    }
    const int answer =
        ask(question, {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")}, why);
    if (answer == 1)
        return true;
    return answer == 0 && saveInstrument(*this);
}

void Window1::markInstrumentUnchanged()
{
    m_savedInstrument = InstrumentSnapshot(instrument);
    m_instrumentModified = false;
    setWindowModified(false);
}

void Window1::markDocumentFileReplaced()
{
    // No instrument compares equal to the empty snapshot.
    m_savedInstrument = InstrumentSnapshot();
    showModifiedMark();
}

void Window1::noteInstrumentEdited()
{
    if (m_modifiedCheckPending)
        return;
    m_modifiedCheckPending = true;
    // Once for all the redraws of one drag step or command; a selection
    // alone compares equal. A changed instrument is compared too: an edit
    // taken back takes the mark away, as the save-first question would.
    QTimer::singleShot(0, this, [this] {
        m_modifiedCheckPending = false;
        showModifiedMark();
    });
}

void Window1::showModifiedMark()
{
    const bool changed = hasUnsavedChanges();
    if (changed != m_instrumentModified) {
        m_instrumentModified = changed;
        setWindowModified(changed);
    }
}

void Window1::setWindowTitle(const QString& title)
{
    QMainWindow::setWindowTitle(title + QStringLiteral("[*]"));
}

namespace {

// After an export's write: over the document's file, the file holds this
// editor's own text, so the next save has no other program's change to ask
// about, but no longer the instrument, which is unsaved from here on.
void noteExportWritten(Window1& w, const DocumentFileQuestion& question, TextFileWrite written,
                       const QString& target, const QString& text)
{
    if ((written != TextFileWrite::Written && written != TextFileWrite::ChangedRightAfter) || !question.wroteDocument())
        return;
    w.instrument.OriginalOpenSFZFileSeen =
        written == TextFileWrite::Written ? SeenFile::holding(target, text.toUtf8()) : SeenFile::notOurs();
    w.markDocumentFileReplaced();
}

} // namespace

bool Window1::_FileExportGroupasSFZinstrument_Action()
{
    if (TellNoZonesToWrite(instrument, *this))
        return true;
    const qint64 group = instrument.SelectedGroup;
    if (TellNoZonesToWrite(instrument, *this, group))
        return false;
    const bool groupExists = group >= 0 && group < static_cast<qint64>(instrument.mapGroups.size());
    const QString groupName = groupExists ? instrument.mapGroups[static_cast<size_t>(group)].Name.trimmed() : QString();
    const QString suggested = instrument.instrumentName().trimmed() + u'_' + groupName + kSfzExtension;
    const QString target = settleTarget(
        *this, chooseSaveFile(QStringLiteral("Export current group as SFZ instrument"), suggested, {kSfzType}),
        kSfzExtension);
    if (target.isEmpty())
        return false;
    const Preferences& prefs = settings();
    commitBeforeCommand();
    if (prefs.prefs_alwayssortzones)
        instrument.SortZones();
    const QString text = SaveSFZFile(instrument, prefs, target, instrument.SelectedGroup);
    if (text.trimmed().isEmpty())
        return false;
    DocumentFileQuestion question(instrument, *this, target);
    noteExportWritten(*this, question, WriteSFZFile(target, text, *this, question.mayReplace()), target, text);
    return false;
}

bool Window1::_FileExportdspresetfile_Action()
{
    if (TellNoZonesToWrite(instrument, *this))
        return true;
    const QString suggested = instrument.instrumentName().trimmed() + kDspresetExtension;
    const QString target = settleTarget(
        *this, chooseSaveFile(QStringLiteral("Export dspreset XML (DecentSampler)"), suggested, {kDspresetType}),
        kDspresetExtension);
    if (target.isEmpty())
        return false;
    const Preferences& prefs = settings();
    commitBeforeCommand();
    if (prefs.prefs_alwayssortzones)
        instrument.SortZones();
    const QString text = SaveDSPRESETFile(instrument, prefs, target, -1);
    if (text.trimmed().isEmpty())
        return false;
    // The chosen name may reach the document's file (a link to it).
    DocumentFileQuestion question(instrument, *this, target);
    noteExportWritten(*this, question, WriteDSPRESETFile(target, text, *this, question.mayReplace()), target, text);
    return false;
}
