#pragma once

#include <QString>
#include <QStringList>

class Host;
namespace SampleImport {
struct FolderListing;
}

// What the application object, the launch dispatch and the drop dispatch
// need of the main window. Window1 implements it.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    // Shows the window, or brings it to the front when it is shown already.
    virtual void Show() = 0;
    // The window's dialogs (questions and messages).
    virtual Host& host() = 0;

    // Reads the file as the current instrument; a file it cannot take
    // leaves the instrument as it was.
    virtual void OpenSFZFile(const QString& path) = 0;
    // Imports a Logic EXS24 file as the current instrument, likewise.
    virtual void OpenEXSFileEndian(const QString& path) = 0;

    // The sample import window: shown (created on first use), then pointed
    // at a file, a folder or nothing (empty path).
    virtual void showSampleImport() = 0;
    virtual void LoadActionWithFolderitem(const QString& path) = 0;
    // The same, for a caller that has just read the entries of the folder
    // the window is to list: they stand in for the window's own reading.
    virtual void LoadActionWithListedFolder(const QString& path, const SampleImport::FolderListing& /*listed*/)
    {
        LoadActionWithFolderitem(path);
    }
    // Names handed to the sample import window for preselection
    // (the main window's mehreredateienalsuebergabe).
    virtual QStringList& handOverNames() = 0;
    // A value still being typed goes into the instrument, as before a command.
    virtual void commitBeforeCommand() {}
    // Whether the instrument has changes a save would write: opening another
    // one then asks the save-first question in place of its own. Asks
    // nothing and changes nothing.
    virtual bool hasUnsavedChanges() const { return false; }
    // With unsaved changes, asks the save-first question naming the file
    // that is to take the instrument's place; whether to go ahead.
    virtual bool mayReplaceInstrumentWith(const QString& /*fileName*/) { return true; }
    // While set, taking another instrument asks no save-first question: the
    // user has answered for the changes already.
    virtual void setReplacementAnswered(bool /*answered*/) {}
    // Asked once before a quit closes any window; false keeps the editor running.
    virtual bool mayQuit() { return true; }
};
