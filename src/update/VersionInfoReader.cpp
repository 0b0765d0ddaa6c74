#include "update/VersionInfoReader.h"

#include "update/VersionNumber.h"

namespace VersionInfoReader {
namespace {

// The product a record describes: its text up to the first "$".
QString productOf(const QString& record)
{
    const qsizetype end = record.indexOf(u'$');
    QString name = end < 0 ? record : record.left(end);
    name.remove(u'\r');
    name.remove(u'\n');
    return name.trimmed();
}

} // namespace

QString strHoleWertAusString(const QString& key, const QString& record)
{
    if (!record.contains(u'$'))
        return {};
    const qsizetype at = record.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype separator = at + key.size();
    const qsizetype end = record.indexOf(u'$', separator);
    if (end < 0 || end == separator)
        return {};
    QString value = record.mid(separator + 1, end - separator - 1);
    value.remove(u'\r');
    value.remove(u'\n');
    value.replace(QLatin1String("#+#"), QStringLiteral("\n"));
    return value.trimmed();
}

VersionInfo read(const QString& plainText, const QString& appName, const QString& appVersion)
{
    VersionInfo info;
    const QString name = appName.trimmed();
    const QString running = appVersion.trimmed();
    const VersionNumber runningNumber = VersionNumber::fromText(running);
    const QLatin1String marker(kRecordMarker);

    if (!name.isEmpty() && plainText.contains(marker, Qt::CaseInsensitive)) {
        VersionNumber offered;
        for (const QString& record : plainText.split(marker, Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
            if (productOf(record).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            info.boolWarDasEineGueltigeDatei = true;
            const QString version = strHoleWertAusString(QStringLiteral("$VERMAC$"), record);
            const VersionNumber number = VersionNumber::fromText(version);
            if (!version.isEmpty() && number.isNewerThan(runningNumber)) {
                QString note = strHoleWertAusString(QStringLiteral("$INFOMAC$"), record);
                if (note.isEmpty())
                    note = QLatin1String(kNoNotes);
                info.strInternalNewReleaseNotes += name + u' ' + version + u'\n' + QString(62, u'-') + u'\n' +
                                                   note + u'\n' + u'\n';
                if (info.strInternalNewAppVersion.isEmpty() || number.isNewerThan(offered)) {
                    offered = number;
                    info.strInternalNewAppVersion = version;
                    info.strinternalNewDownloadURL = strHoleWertAusString(QStringLiteral("$URLMAC$"), record);
                    info.strInternalNewWebsiteForProgram =
                        strHoleWertAusString(QStringLiteral("$URLINFO$"), record);
                }
            } else if (info.strInternalNewWebsiteForProgram.isEmpty()) {
                info.strInternalNewWebsiteForProgram = strHoleWertAusString(QStringLiteral("$URLINFO$"), record);
            }
        }
    }

    const QString newVersion = info.strInternalNewAppVersion.trimmed();
    info.newer = !newVersion.isEmpty() && newVersion.compare(running, Qt::CaseInsensitive) != 0;
    if (!info.newer) {
        info.strInternalNewAppVersion.clear();
        info.strInternalNewReleaseNotes.clear();
        info.strinternalNewDownloadURL.clear();
        if (!info.boolWarDasEineGueltigeDatei)
            info.strInternalNewWebsiteForProgram.clear();
    }
    return info;
}

} // namespace VersionInfoReader
