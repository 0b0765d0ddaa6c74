// Group operations on the instrument and the actions that open the windows
// in which new zones and groups are made.
#include "model/Instrument.h"

#include <QFileInfo>

#include <algorithm>

void Instrument::ActionDeleteGroup()
{
    const qint64 lastGroup = static_cast<qint64>(mapGroups.size()) - 1;
    // The only group stays, and so does every group while there is no zone.
    if (lastGroup >= 1 && !ZoneSamples.empty() && SelectedGroup >= 0 && SelectedGroup <= lastGroup) {
        if (GroupHasSamples()) {
            // The dialog asks where the zones go and removes the group itself.
            m_host->openDeleteGroupDialog();
        } else {
            eraseGroup(SelectedGroup);
            SelectedGroup = mapGroups.size() < 2 ? 0 : lastGroup - 1;
            m_host->CheckGroupsUndPasseFelderAn();
            m_host->RefreshZoneImage();
        }
    }
    SelectNone();
}

QString Instrument::sampleImportStartFolder() const
{
    // Once an import window has closed on a folder, only that folder counts.
    if (!tmpSampleZoneFolder.isEmpty()) {
        const QFileInfo last(tmpSampleZoneFolder);
        return last.isDir() ? last.absoluteFilePath() : QString();
    }
    const qint64 n = GetActiveSamplezoneNumber();
    if (n < 0)
        return {};
    const QString path = GetCompleteSamplePath(n);
    const QFileInfo sample(path);
    // A relative path has no folder of its own to open on.
    if (path.trimmed().isEmpty() || sample.isRelative())
        return {};
    // The sample itself need not exist; its folder must, and be a folder.
    const QFileInfo folder(sample.absolutePath());
    return folder.isDir() ? folder.absoluteFilePath() : QString();
}

void Instrument::ActionNewZoneSample()
{
    m_host->openSampleImportWindow(sampleImportStartFolder(), GroupHasSamples());
}

void Instrument::ActionNewGroup()
{
    m_host->openNewGroupDialog();
}
