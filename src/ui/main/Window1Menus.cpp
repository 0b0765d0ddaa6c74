// The main window's menu commands: the command table that binds each item of
// MenuBar1 to its handler, the enabling the window adds, and the handlers
// that forward to an editing operation or open a tool window. The document
// commands are in Window1Documents.cpp.
#include "ui/main/Window1.h"

#include "model/ProductInfo.h"
#include "model/UpdateGuards.h"
#include "settings/Preferences.h"
#include "ui/main/MenuBar1.h"
#include "ui/main/SamplePreview.h"
#include "ui/main/Window1Hooks.h"
#include "ui/tools/wndwRenameCurrentFilenames.h"

#include <QAction>
#include <QUrl>

namespace {

// One row of the command table. A row without a handler, or not yet
// available, keeps its item disabled: its window or operation is still to
// come.
struct MenuCommand {
    const char* name;
    bool (Window1::*plain)();
    bool (Window1::*indexed)(int);
    bool available;
};

const MenuCommand kMenuCommands[] = {
    {"ToolsRearrangevelocitysplits", &Window1::_ToolsRearrangevelocitysplits_Action, nullptr, false},
    {"ToolsFillemptykeyzones", &Window1::_ToolsFillemptykeyzones_Action, nullptr, true},
    {"ToolsFixkeyrangestorootkey", &Window1::_ToolsFixkeyrangestorootkey_Action, nullptr, true},
    {"ToolsFillemptykeyzonesUp", &Window1::_ToolsFillemptykeyzonesUp_Action, nullptr, true},
    {"ToolsFillemptykeyzonesDown", &Window1::_ToolsFillemptykeyzonesDown_Action, nullptr, true},
    {"EditNewZoneSample", &Window1::_EditNewZoneSample_Action, nullptr, false},
    {"EditNewGroup", &Window1::_EditNewGroup_Action, nullptr, false},
    {"EditDeleteZone", &Window1::_EditDeleteZone_Action, nullptr, true},
    {"EditDeleteGroup", &Window1::_EditDeleteGroup_Action, nullptr, false},
    {"FileOpenMultisample", &Window1::_FileOpenMultisample_Action, nullptr, true},
    {"FileNewMultisample", &Window1::_FileNewMultisample_Action, nullptr, true},
    {"ToolsConvertGroupVelocitytoZones", &Window1::_ToolsConvertGroupVelocitytoZones_Action, nullptr, true},
    {"ToolsSetgroupvelocitytofullrange", &Window1::_ToolsSetgroupvelocitytofullrange_Action, nullptr, true},
    {"FileSaveas", &Window1::_FileSaveas_Action, nullptr, true},
    {"EditEditextendedparameters", nullptr, &Window1::_EditEditextendedparameters_Action, true},
    {"HelpAbout", &Window1::_HelpAbout_Action, nullptr, true},
    {"FileSaveMultisample", &Window1::_FileSaveMultisample_Action, nullptr, true},
    {"EditDeleteallzonesfromgroup", &Window1::_EditDeleteallzonesfromgroup_Action, nullptr, true},
    {"EditConvertoffsetpathtofullpathnames", &Window1::_EditConvertoffsetpathtofullpathnames_Action, nullptr, true},
    {"ToolsKeyshiftzones", &Window1::_ToolsKeyshiftzones_Action, nullptr, false},
    {"EditRemovaallextendedparameters", &Window1::_EditRemovaallextendedparameters_Action, nullptr, true},
    {"ToolsUpdateloopinfofromwavheader", &Window1::_ToolsUpdateloopinfofromwavheader_Action, nullptr, false},
    {"ToolsReplacetextinfilenamesonlyinternal", &Window1::_ToolsReplacetextinfilenamesonlyinternal_Action, nullptr,
     true},
    {"EditSetoverwriteglobalfolderforallzones", &Window1::_EditSetoverwriteglobalfolderforallzones_Action, nullptr,
     false},
    {"ToolsRemovestartendloopinformation", &Window1::_ToolsRemovestartendloopinformation_Action, nullptr, false},
    {"FileImportEXS24", &Window1::_FileImportEXS24_Action, nullptr, true},
    {"EditRemoveallunusedgroups", &Window1::_EditRemoveallunusedgroups_Action, nullptr, true},
    {"ToolsUpdaterootkeyinwavheader", &Window1::_ToolsUpdaterootkeyinwavheader_Action, nullptr, false},
    {"ToolsActivateoneshotconstantpitchforallzones", &Window1::_ToolsActivateoneshotconstantpitchforallzones_Action,
     nullptr, false},
    {"mnuFilePreViewSFZEXport", &Window1::_mnuFilePreViewSFZEXport_Action, nullptr, true},
    {"mnuToolsPreferencesSettings", &Window1::_mnuToolsPreferencesSettings_Action, nullptr, false},
    {"ToolsSortItem", &Window1::_ToolsSortItem_Action, nullptr, true},
    {"FileExportGroupasSFZinstrument", &Window1::_FileExportGroupasSFZinstrument_Action, nullptr, true},
    {"FileExportdspresetfile", &Window1::_FileExportdspresetfile_Action, nullptr, true},
    {"FileSaveSFZinstrumentwithsamples", &Window1::_FileSaveSFZinstrumentwithsamples_Action, nullptr, true},
    {"ToolsMovezonestonewgroup", &Window1::_ToolsMovezonestonewgroup_Action, nullptr, false},
    {"ToolsTuneFinetunezones", &Window1::_ToolsTuneFinetunezones_Action, nullptr, false},
    {"HelpCheckforupdates", &Window1::_HelpCheckforupdates_Action, nullptr, false},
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
        Handler handler;
        if (row.plain) {
            auto fn = row.plain;
            handler = [target, fn](int) {
                bool result = false;
                Hooks::safely(target, [&] { result = (target->*fn)(); });
                return result;
            };
        } else if (row.indexed) {
            auto fn = row.indexed;
            handler = [target, fn](int index) {
                bool result = false;
                Hooks::safely(target, [&] { result = (target->*fn)(index); });
                return result;
            };
        }
        target->AddMenuHandler(QString::fromLatin1(row.name), std::move(handler), row.available);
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
    // Opens the sample import window; waits for that window.
    instrument.ActionNewZoneSample();
    return false;
}

bool Window1::_EditNewGroup_Action()
{
    // Opens the new-group window; waits for that window.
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
    // A group with zones goes through the delete-group window; waits for it.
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
    instrument.SortZones();
    return true;
}

// ---- tool-window commands ----

bool Window1::_EditEditextendedparameters_Action(int)
{
    ActionExtendedParams();
    return false;
}

bool Window1::_EditSetoverwriteglobalfolderforallzones_Action()
{
    // wndwSetSampleFilePath, shown without waiting.
    return false;
}

bool Window1::_ToolsMovezonestonewgroup_Action()
{
    // wndwMoveSampleToNewGroup, shown without waiting.
    return false;
}

bool Window1::_ToolsKeyshiftzones_Action()
{
    // wndwTransposeAllSamplesInGroup, shown without waiting.
    return false;
}

bool Window1::_ToolsTuneFinetunezones_Action()
{
    // wndwTuneAllSamplesInGroup, shown without waiting.
    return true;
}

bool Window1::_ToolsRearrangevelocitysplits_Action()
{
    // wndwReArrangeVeloSplits, shown without waiting.
    return false;
}

bool Window1::_ToolsUpdateloopinfofromwavheader_Action()
{
    // wndwReadFileHeader, shown modal.
    return false;
}

bool Window1::_ToolsRemovestartendloopinformation_Action()
{
    // wndwRemoveLoopInfo, shown without waiting.
    return false;
}

bool Window1::_ToolsActivateoneshotconstantpitchforallzones_Action()
{
    // OneShotConstantPitch, shown modal.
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
    // wndwRootKey2WAV, shown without waiting.
    return false;
}

bool Window1::_mnuToolsPreferencesSettings_Action()
{
    // wndwPrefs, shown without waiting.
    return false;
}

bool Window1::_HelpCheckforupdates_Action()
{
    // The update window's Init(kProductName, AppVersion::versionText(),
    // versionInfoAddress(settings())) runs the check and shows it.
    return true;
}
