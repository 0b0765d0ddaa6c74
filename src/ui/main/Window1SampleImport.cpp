// The sample import window as the main window opens it: from the new-zone
// command, and with the files and folders handed over at launch or dropped.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "ui/main/SamplePreview.h"
#include "ui/tools/ToolWindow.h"
#include "ui/tools/wndwNewZone.h"

wndwNewZone* Window1::sampleImport()
{
    return sampleImportWindow.get([this] {
        wndwNewZone::Owner owner;
        owner.play = [this](const QString& path) {
            if (m_preview)
                m_preview->Audio_Play(path);
        };
        owner.stop = [this] {
            if (m_preview)
                m_preview->Audio_Stop();
        };
        owner.handOverNames = &mehreredateienalsuebergabe;
        if (App* a = App::instance())
            owner.prefs = &a->prefs;
        auto* window = new wndwNewZone(instrument, std::move(owner), this);
        window->setWindowModality(Qt::WindowModal);
        ToolWindow::centreOverParent(window);
        App::keepBelowMenuBar(window);
        return window;
    });
}

void Window1::openSampleImportWindow(const QString& folder, bool importToNewGroup)
{
    App::runGuarded([&] {
        wndwNewZone* window = sampleImport();
        window->show();
        window->raise();
        window->openOnFolder(folder, importToNewGroup);
    });
}

void Window1::showSampleImport()
{
    wndwNewZone* window = sampleImport();
    window->show();
    window->raise();
}

void Window1::LoadActionWithFolderitem(const QString& path)
{
    sampleImport()->LoadActionWithFolderitem(path);
}

void Window1::LoadActionWithListedFolder(const QString& path, const SampleImport::FolderListing& listed)
{
    sampleImport()->LoadActionWithFolderitem(path, &listed);
}
