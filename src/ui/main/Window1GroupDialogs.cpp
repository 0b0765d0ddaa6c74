// The group dialogs and the move-zones window as the main window opens them.
// They change the instrument themselves and redisplay through the host.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "ui/main/SamplePreview.h"
#include "ui/tools/wndwDeleteGroup.h"
#include "ui/tools/wndwMoveSampleToNewGroup.h"
#include "ui/tools/wndwNewGroup.h"

void Window1::openNewGroupDialog()
{
    App::runGuarded([this] {
        wndwNewGroup* dialog = newGroupDialog.get([this] {
            return new wndwNewGroup(instrument, {[this] {
                                        if (m_preview)
                                            m_preview->Audio_Stop();
                                    }},
                                    this);
        });
        // Modal to this window, without waiting for it.
        dialog->open();
        dialog->raise();
    });
}

void Window1::openDeleteGroupDialog()
{
    App::runGuarded([this] {
        wndwDeleteGroup* dialog = deleteGroupDialog.get([this] {
            return new wndwDeleteGroup(instrument, {[this] {
                                           if (m_preview)
                                               m_preview->Audio_Stop();
                                       }},
                                       this);
        });
        dialog->open();
        dialog->raise();
    });
}

bool Window1::_ToolsMovezonestonewgroup_Action()
{
    App::runGuarded([this] {
        wndwMoveSampleToNewGroup* window =
            moveZonesWindow.get([this] { return new wndwMoveSampleToNewGroup(instrument, this); });
        window->show();
        window->raise();
        window->activateWindow();
    });
    return false;
}
