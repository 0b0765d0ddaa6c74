#pragma once

#include <QString>
#include <QStringList>

// The one way model and formats reach the user and the display. The main
// window implements it with real dialogs and redraws; tests script it.
// Every call has a harmless default so that a caller without a window (a
// command-line tool, a benchmark) can use the plain Host.
class Host {
public:
    virtual ~Host() = default;

    // ---- the user ----
    // A modal message with the single button "OK".
    virtual void showMessage(const QString& text, const QString& explanation = {});
    // A modal question with one to three buttons, the first the default.
    // Returns the index of the pressed button; -1 when the box was closed or
    // escaped, which every caller treats as the cancelling answer.
    virtual int ask(const QString& text, const QStringList& buttons, const QString& explanation = {});
    // File choices; fileTypes are the names of the registered file types
    // ("SFZMultisample", "WAV files", ...). Empty result: cancelled. A
    // suggested name with a folder starts the dialog in that folder.
    virtual QStringList chooseOpenFiles(const QString& title, const QStringList& fileTypes, bool multiple);
    virtual QString chooseSaveFile(const QString& title, const QString& suggestedName,
                                   const QStringList& fileTypes);
    virtual QString chooseFolder(const QString& title, const QString& startFolder);

    // ---- the display ----
    // Rebuilds both group popups, clamps and re-selects the shown group; the
    // start of the redisplay chain.
    virtual void CheckGroupsUndPasseFelderAn() {}
    // Redraws the zone map, the overview, the status line and (unless the
    // update flag is set) the field panel.
    virtual void RefreshZoneImage() {}
    // The field panel commit.
    virtual void UpdateAllFelder() {}
    // Rebuilds the zone list of the shown group after zone numbers changed.
    virtual void refillZoneList() {}
    virtual void setWindowTitle(const QString& /*title*/) {}
    // Product name, a blank and the version, as the window title shows it.
    virtual QString strAppNameAndVersion() const;
    // Switches the 100 ms panel commit off (false) and on again (true). The
    // calls come in pairs (TimerGuard in model/UpdateGuards.h) and the window
    // counts them: the timer runs again when every off has had its on.
    virtual void setTimerEnabled(bool /*enabled*/) {}
    // The instrument name or offset path was changed by the program.
    virtual void instrumentTextsChanged() {}
    // The missing-files window with these complete paths.
    virtual void showMissingFiles(const QStringList& /*paths*/) {}
    // The zone page's change-sample button follows the selection.
    virtual void setChangeSampleEnabled(bool /*enabled*/) {}
    // Sample files on disk may have changed (written, copied, removed) while
    // the zones' paths stayed the same: the status line counts them again.
    virtual void sampleFilesChanged() {}
    // The original-SFZ viewer, shown without waiting, with this text.
    virtual void showOriginalSfz(const QString& /*text*/) {}
    // Tool windows shown without waiting. The sample import window lists the
    // given folder with "Import" as its default button, or with an empty
    // folder asks for files itself; importToNewGroup presets its "Import to
    // new group" box.
    virtual void openSampleImportWindow(const QString& /*folder*/, bool /*importToNewGroup*/) {}
    virtual void openNewGroupDialog() {}
    // Moves or deletes the zones of the shown group and then the group.
    virtual void openDeleteGroupDialog() {}
};
