#include "model/NoZonesToWrite.h"

#include <algorithm>

bool TellNoZonesToWrite(const Instrument& instrument, Host& host, qint64 group)
{
    const std::vector<mp_Zones>& zones = instrument.ZoneSamples;
    if (group < 0) {
        if (!zones.empty())
            return false;
        host.showMessage(QStringLiteral("The instrument has no zones, so nothing was written."),
                                      QStringLiteral("A file already on disk is left as it was."));
        return true;
    }
    if (std::any_of(zones.begin(), zones.end(), [group](const mp_Zones& z) { return z.GroupNumber == group; }))
        return false;
    const bool named = group < static_cast<qint64>(instrument.mapGroups.size());
    const QString name = named ? instrument.mapGroups[static_cast<size_t>(group)].Name.trimmed() : QString();
    host.showMessage(
        (name.isEmpty() ? QStringLiteral("The shown group") : QStringLiteral("The group \"%1\"").arg(name)) +
            QStringLiteral(" has no zones, so nothing was written."),
        QStringLiteral("A file already on disk is left as it was."));
    return true;
}
