// The main window's menu commands: the command table that binds each item of
// MenuBar1 to its handler, the enabling the window adds, and the handlers
// that forward to an editing operation or open a tool window. The document
// commands are in Window1Documents.cpp.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "app/AppVersion.h"
#include "app/Pictures.h"
#include "model/ProductInfo.h"
#include "model/UpdateGuards.h"
#include "settings/Preferences.h"
#include "ui/main/MenuBar1.h"
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1Hooks.h"
#include "ui/tools/OneShotConstantPitch.h"
#include "ui/tools/wndwPrefs.h"
#include "ui/tools/wndwReArrangeVeloSplits.h"
#include "ui/tools/wndwReadFileHeader.h"
#include "ui/tools/wndwRemoveLoopInfo.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"
#include "ui/tools/wndwRootKey2WAV.h"
#include "ui/tools/wndwSetSampleFilePath.h"
#include "ui/tools/wndwTransposeAllSamplesInGroup.h"
#include "ui/tools/wndwTuneAllSamplesInGroup.h"
#include "update/wndwUpdateMe.h"

#include <QAction>
#include <QUrl>

namespace {

// One row of the command table: the item's name and the handler it runs. A
// row without a handler keeps its item disabled.
struct MenuCommand {
    const char* name;
    bool (Window1::*plain)();
    bool (Window1::*indexed)(int);
};

const MenuCommand kMenuCommands[] = {
    {"ToolsRearrangevelocitysplits", &Window1::_ToolsRearrangevelocitysplits_Action, nullptr},
    {"ToolsFillemptykeyzones", &Window1::_ToolsFillemptykeyzones_Action, nullptr},
    {"ToolsFixkeyrangestorootkey", &Window1::_ToolsFixkeyrangestorootkey_Action, nullptr},
    {"ToolsFillemptykeyzonesUp", &Window1::_ToolsFillemptykeyzonesUp_Action, nullptr},
    {"ToolsFillemptykeyzonesDown", &Window1::_ToolsFillemptykeyzonesDown_Action, nullptr},
    {"EditNewZoneSample", &Window1::_EditNewZoneSample_Action, nullptr},
    {"EditNewGroup", &Window1::_EditNewGroup_Action, nullptr},
    {"EditDeleteZone", &Window1::_EditDeleteZone_Action, nullptr},
    {"EditDeleteGroup", &Window1::_EditDeleteGroup_Action, nullptr},
    {"FileOpenMultisample", &Window1::_FileOpenMultisample_Action, nullptr},
    {"FileNewMultisample", &Window1::_FileNewMultisample_Action, nullptr},
    {"ToolsConvertGroupVelocitytoZones", &Window1::_ToolsConvertGroupVelocitytoZones_Action, nullptr},
    {"ToolsSetgroupvelocitytofullrange", &Window1::_ToolsSetgroupvelocitytofullrange_Action, nullptr},
    {"FileSaveas", &Window1::_FileSaveas_Action, nullptr},
    {"EditEditextendedparameters", nullptr, &Window1::_EditEditextendedparameters_Action},
    {"HelpAbout", &Window1::_HelpAbout_Action, nullptr},
    {"FileSaveMultisample", &Window1::_FileSaveMultisample_Action, nullptr},
    {"EditDeleteallzonesfromgroup", &Window1::_EditDeleteallzonesfromgroup_Action, nullptr},
    {"EditConvertoffsetpathtofullpathnames", &Window1::_EditConvertoffsetpathtofullpathnames_Action, nullptr},
    {"ToolsKeyshiftzones", &Window1::_ToolsKeyshiftzones_Action, nullptr},
    {"EditRemovaallextendedparameters", &Window1::_EditRemovaallextendedparameters_Action, nullptr},
    {"ToolsUpdateloopinfofromwavheader", &Window1::_ToolsUpdateloopinfofromwavheader_Action, nullptr},
    {"ToolsReplacetextinfilenamesonlyinternal", &Window1::_ToolsReplacetextinfilenamesonlyinternal_Action, nullptr},
    {"EditSetoverwriteglobalfolderforallzones", &Window1::_EditSetoverwriteglobalfolderforallzones_Action, nullptr},
    {"ToolsRemovestartendloopinformation", &Window1::_ToolsRemovestartendloopinformation_Action, nullptr},
    {"FileImportEXS24", &Window1::_FileImportEXS24_Action, nullptr},
    {"EditRemoveallunusedgroups", &Window1::_EditRemoveallunusedgroups_Action, nullptr},
    {"ToolsUpdaterootkeyinwavheader", &Window1::_ToolsUpdaterootkeyinwavheader_Action, nullptr},
    {"ToolsActivateoneshotconstantpitchforallzones", &Window1::_ToolsActivateoneshotconstantpitchforallzones_Action,
     nullptr},
    {"mnuFilePreViewSFZEXport", &Window1::_mnuFilePreViewSFZEXport_Action, nullptr},
    {"mnuToolsPreferencesSettings", &Window1::_mnuToolsPreferencesSettings_Action, nullptr},
    {"ToolsSortItem", &Window1::_ToolsSortItem_Action, nullptr},
    {"FileExportGroupasSFZinstrument", &Window1::_FileExportGroupasSFZinstrument_Action, nullptr},
    {"FileExportdspresetfile", &Window1::_FileExportdspresetfile_Action, nullptr},
    {"FileSaveSFZinstrumentwithsamples", &Window1::_FileSaveSFZinstrumentwithsamples_Action, nullptr},
    {"ToolsMovezonestonewgroup", &Window1::_ToolsMovezonestonewgroup_Action, nullptr},
    {"ToolsTuneFinetunezones", &Window1::_ToolsTuneFinetunezones_Action, nullptr},
    {"HelpCheckforupdates", &Window1::_HelpCheckforupdates_Action, nullptr},
};

const char kVersionInfoPath[] = "/resources/downloadversion.txt";

// The fill commands: the zone map redraws while the flag is still set, so
// the field panel keeps its texts until the next redisplay.
void fillEmptyKeyZones(Window1& w, const char* mode)
{
    UpdateFlagSetClear flag(w.instrument);
    w.instrument.CorrectMapUpDown(QString::fromLatin1(mode), w.settings());
    w.RefreshZoneImage();
}

// A tool window shown without waiting, in front.
void showToolWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// ---- the menu bar and the command table ----

void Window1::installMenuBar()
{
    setMenuBar(MenuBar1::instance());
}

void Window1::releaseMenuBar()
{
    // The bar outlives the window: the next main window takes it again.
    MenuBar1* bar = MenuBar1::existingInstance();
    if (bar && bar->parentWidget() == this)
        bar->setParent(nullptr);
}

void Window1::AddMenuHandlers(Window1* target)
{
    for (const MenuCommand& row : kMenuCommands) {
        std::function<bool(int)> command;
        if (row.plain)
            command = [target, fn = row.plain](int) { return (target->*fn)(); };
        else if (row.indexed)
            command = [target, fn = row.indexed](int index) { return (target->*fn)(index); };
        Handler handler;
        if (command)
            handler = [target, command](int index) {
                bool result = false;
                Hooks::safely(target, [&] {
                    target->commitBeforeCommand();
                    result = command(index);
                });
                // A command that redraws nothing (Sort) still shows its change in the title.
                target->noteInstrumentEdited();
                return result;
            };
        target->AddMenuHandler(QString::fromLatin1(row.name), std::move(handler));
    }
    if (auto* bar = qobject_cast<MenuBar1*>(target->menuWidget()))
        bar->enableMenuItems();
}

void Window1::Event_EnableMenuItems()
{
    auto* bar = qobject_cast<MenuBar1*>(menuWidget());
    if (!bar)
        return;
    QAction* extended = MenuBar1::Child(bar->item(QStringLiteral("EditMenu")), QStringLiteral("EditEditextendedparameters"));
    if (!extended)
        return;
    extended->setEnabled(!settings().prefs_unifyplugingurumode &&
                         menuHandlerAvailable(QStringLiteral("EditEditextendedparameters")));
}

QString Window1::versionInfoAddress(const Preferences& prefs)
{
    // Only an https server is taken; anything else falls back to the maker's.
    QString server = prefs.prefs_updateserver.trimmed();
    const QUrl url(server);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        server = ProductInfo::makerWebAddress();
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + QLatin1String(kVersionInfoPath);
}

// ---- editing commands ----

bool Window1::_ToolsFillemptykeyzones_Action()
{
    fillEmptyKeyZones(*this, "UpDown");
    return false;
}

bool Window1::_ToolsFillemptykeyzonesUp_Action()
{
    fillEmptyKeyZones(*this, "Up");
    return false;
}

bool Window1::_ToolsFillemptykeyzonesDown_Action()
{
    fillEmptyKeyZones(*this, "Down");
    return false;
}

bool Window1::_ToolsFixkeyrangestorootkey_Action()
{
    return instrument.ToolsFixkeyrangestorootkey_Action();
}

bool Window1::_ToolsConvertGroupVelocitytoZones_Action()
{
    return instrument.ToolsConvertGroupVelocitytoZones_Action();
}

bool Window1::_ToolsSetgroupvelocitytofullrange_Action()
{
    return instrument.ToolsSetgroupvelocitytofullrange_Action();
}

bool Window1::_EditNewZoneSample_Action()
{
    // Opens the sample import window, which stays open after the command.
    instrument.ActionNewZoneSample();
    return false;
}

bool Window1::_EditNewGroup_Action()
{
    // Opens the new-group window.
    instrument.ActionNewGroup();
    return false;
}

bool Window1::_EditDeleteZone_Action()
{
    instrument.ActionDeleteZone();
    return false;
}

bool Window1::_EditDeleteGroup_Action()
{
    // A group with zones goes through the delete-group window.
    instrument.ActionDeleteGroup();
    return false;
}

bool Window1::_EditDeleteallzonesfromgroup_Action()
{
    return instrument.EditDeleteallzonesfromgroup_Action();
}

bool Window1::_EditRemovaallextendedparameters_Action()
{
    return instrument.EditRemovaallextendedparameters_Action();
}

bool Window1::_EditConvertoffsetpathtofullpathnames_Action()
{
    instrument.SelectNone();
    {
        UpdateFlagSetClear flag(instrument);
        instrument.ConvertAlleFilenativepathToComplete();
    }
    CheckGroupsUndPasseFelderAn();
    return false;
}

bool Window1::_EditRemoveallunusedgroups_Action()
{
    instrument.SelectNone();
    UpdateFlagSetClear flag(instrument);
    instrument.BereinigeUngenutzteGruppen();
    return false;
}

bool Window1::_ToolsSortItem_Action()
{
    // What was typed goes into its zone before the zones are renumbered.
    commitBeforeCommand();
    instrument.SortZones();
    return true;
}

// ---- tool-window commands ----

void Window1::stopSamplePreview()
{
    if (m_preview)
        m_preview->Audio_Stop();
}

bool Window1::_EditEditextendedparameters_Action(int)
{
    ActionExtendedParams();
    return false;
}

bool Window1::_EditSetoverwriteglobalfolderforallzones_Action()
{
    showToolWindow(sampleFolderWindow.get(
        [this] { return new wndwSetSampleFilePath(instrument, [this] { stopSamplePreview(); }, this); }));
    return false;
}

bool Window1::_ToolsKeyshiftzones_Action()
{
    showToolWindow(transposeWindow.get([this] { return new wndwTransposeAllSamplesInGroup(instrument, this); }));
    return false;
}

bool Window1::_ToolsTuneFinetunezones_Action()
{
    showToolWindow(tuneWindow.get([this] { return new wndwTuneAllSamplesInGroup(instrument, this); }));
    return true;
}

bool Window1::_ToolsRearrangevelocitysplits_Action()
{
    wndwReArrangeVeloSplits* window = veloSplitsWindow.get([this] {
        return new wndwReArrangeVeloSplits(instrument, {[this] { stopSamplePreview(); }}, this);
    });
    // Modal within the main window, without waiting for it.
    window->open();
    window->raise();
    return false;
}

wndwReadFileHeader* Window1::readFileHeaderWindow()
{
    return readHeaderWindow.get([this] {
        return new wndwReadFileHeader(instrument, settings(), {[this] { stopSamplePreview(); }}, this);
    });
}

bool Window1::_ToolsUpdateloopinfofromwavheader_Action()
{
    // Waits until the window has closed.
    readFileHeaderWindow()->exec();
    return false;
}

bool Window1::_ToolsRemovestartendloopinformation_Action()
{
    showRemoveLoopInfo();
    return false;
}

void Window1::showRemoveLoopInfo()
{
    showToolWindow(removeLoopInfoWindow.get(
        [this] { return new wndwRemoveLoopInfo(instrument, [this] { stopSamplePreview(); }, this); }));
}

bool Window1::_ToolsActivateoneshotconstantpitchforallzones_Action()
{
    OneShotConstantPitch* window = oneShotWindow.get([this] { return new OneShotConstantPitch(instrument, this); });
    window->exec();
    return false;
}

bool Window1::_ToolsReplacetextinfilenamesonlyinternal_Action()
{
    wndwRenameCurrentFilenames* window = renameWindow.get([this] {
        wndwRenameCurrentFilenames::Owner owner;
        owner.stopPreview = [this] {
            if (SamplePreview* preview = samplePreview())
                preview->Audio_Stop();
        };
        return new wndwRenameCurrentFilenames(instrument, std::move(owner), this);
    });
    window->exec();
    return false;
}

bool Window1::_ToolsUpdaterootkeyinwavheader_Action()
{
    wndwRootKey2WAV* window = rootKeyWindow.get([this] {
        return new wndwRootKey2WAV(instrument, settings(), {[this] { stopSamplePreview(); }}, this);
    });
    window->open();
    window->raise();
    return false;
}

bool Window1::_mnuToolsPreferencesSettings_Action()
{
    // The settings belong to the application object; without one there is
    // nothing to edit.
    App* app = App::instance();
    if (!app)
        return false;
    wndwPrefs* window = prefsWindow.get([this, app] {
        return new wndwPrefs({&app->prefs, [app] { app->WriteRegistry(); }, [this] { AendereOberflaeche(); }},
                             this);
    });
    window->show();
    window->raise();
    return false;
}

bool Window1::_HelpCheckforupdates_Action()
{
    wndwUpdateMe* window = updateWindow.get([] { return new wndwUpdateMe(Pictures::Zonaris_v1_64x64()); });
    // While the check waits for its answer nothing else may start: this
    // window (its menus and tool windows with it) takes no input and the
    // field commit holds.
    struct Hold {
        Window1& w;
        explicit Hold(Window1& window) : w(window)
        {
            w.setTimerEnabled(false);
            w.setEnabled(false);
        }
        ~Hold()
        {
            w.setEnabled(true);
            w.setTimerEnabled(true);
        }
    } hold(*this);
    window->Init(QString::fromLatin1(kProductName), AppVersion::versionText(), versionInfoAddress(settings()));
    return true;
}
