// The auxiliary windows as the main window shows them: the live SFZ preview,
// the original-SFZ viewer, the missing-files list and the About window; and
// the compatibility-mode layout of the form.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "formats/sfz/SfzWriter.h"
#include "settings/Preferences.h"
#include "ui/tools/wndwAboutBox.h"
#include "ui/tools/wndwErgebnis.h"
#include "ui/tools/wndwMissingFiles.h"
#include "ui/tools/wndwNewZone.h"
#include "ui/tools/wndwViewOriginalSFZFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

const Preferences& Window1::settings() const
{
    static const Preferences defaults;
    if (preferences)
        return *preferences;
    if (App* a = App::instance())
        return a->prefs;
    return defaults;
}

QString Window1::ErzeugeSFZFile()
{
    if (sfzTextSource)
        return sfzTextSource();
    // Text only: what a save to the opened file would write, with no question,
    // no message and no change to the instrument.
    return ::ErzeugeSFZFile(instrument, settings());
}

void Window1::FallsSichtbarAktualisiereSFZPreview()
{
    if (!SFZPreviewSichtbar)
        return;
    wndwErgebnis* preview = sfzPreviewWindow.existing();
    if (!preview)
        return;
    const QString text = ErzeugeSFZFile();
    // Compared exactly: a change of letter case only is a change of the file.
    if (text == PreviewSFZTempText)
        return;
    PreviewSFZTempText = text;
    preview->EditField1->setPlainText(PreviewSFZTempText);
}

void Window1::AendereOberflaeche()
{
    const bool shown = !settings().prefs_unifyplugingurumode;
    // The controls of the group values that the Unify output leaves out, and
    // the extended-parameter button, which does not open in that mode.
    QWidget* const controls[] = {
        StaticText15,       edtGroupVoices,     LittleArrows14,      chkGroupReleaseGroup,
        TrggerByNone,       triggbymidinotenr,  triggerbycontroller, edtTriggerByNoteNr,
        LittleArrows15,     edtTriggerByControllerNr, edtLoRangeSelectBy, edtHiRangeSelectBy,
        LittleArrows16,     LittleArrows17,     LittleArrows18,      StaticText19,
        StaticText20,       StaticText21,       StaticText22,        BevelButton3,
        edtGroupLoRand,     edtGroupHiRand,     Label01,             Label02,
        Label03,            Label04,
    };
    for (QWidget* control : controls)
        if (control)
            control->setVisible(shown);
    showNoteNames();
}

void Window1::showNoteNames()
{
    // The fields' numbers stand; only the names beside them follow the
    // naming of the octaves.
    const std::pair<TextField*, Label*> named[] = {{editFieldRootkey, statTxt_RootKey},
                                                   {editFieldKeyLow, edtKeyRangeLow},
                                                   {editFieldKeyHigh, edtKeyRangeHi},
                                                   {edtTriggerByNoteNr, stTxt_GroupNoteNr}};
    for (const auto& [field, label] : named)
        if (field && label)
            ZeigeNotenBezeichnung(field, label);
    if (wndwNewZone* import = sampleImportWindow.existing())
        import->showNoteNames();
}

bool Window1::_mnuFilePreViewSFZEXport_Action()
{
    App::runGuarded([this] {
        wndwErgebnis* preview = sfzPreviewWindow.get([this] {
            return new wndwErgebnis(
                this, this,
                [this] {
                    PreviewSFZTempText.clear();
                    SFZPreviewSichtbar = true;
                },
                [this] { SFZPreviewSichtbar = false; });
        });
        preview->show();
        preview->raise();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        FallsSichtbarAktualisiereSFZPreview();
    });
    return false;
}

bool Window1::_HelpAbout_Action()
{
    App::runGuarded([this] {
        wndwAboutBox* about = aboutWindow.get([this] {
            return new wndwAboutBox(this, {strAppNameAndVersion(), settings().prefs_productwebsite,
                                           Pictures::Zonaris_v1_64x64(), Pictures::imagebb()});
        });
        about->show();
        about->raise();
        about->PushButton1->setFocus();
    });
    return false;
}

void Window1::showMissingFiles(const QStringList& paths)
{
    wndwMissingFiles* window = missingFilesWindow.get([this] { return new wndwMissingFiles(this); });
    window->show();
    window->raise();
    window->showPaths(paths);
}

void Window1::showOriginalSfz(const QString& text)
{
    wndwViewOriginalSFZFile* viewer =
        originalSfzWindow.get([this] { return new wndwViewOriginalSFZFile(this); });
    viewer->show();
    viewer->raise();
    // The reader reports once it has taken the file.
    viewer->showReport(QFileInfo(instrument.OriginalOpenSFZFile).fileName(), text);
    m_originalSfzReported = true;
}

void Window1::closeOriginalSfzReport()
{
    if (QWidget* viewer = originalSfzWindow.existing())
        viewer->close();
}
