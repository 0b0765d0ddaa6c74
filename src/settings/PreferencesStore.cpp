#include "settings/PreferencesStore.h"

#include <QSettings>

#include <limits>

QString UserDefaultsStore::LoadKeyUserDefaults(const QString& key) const
{
    return read(key.toLower());
}

void UserDefaultsStore::SaveKeyUserDefaults(const QString& key, const QString& value)
{
    const QString lower = key.toLower();
    if (lower.isEmpty())
        return;
    write(lower, value);
}

QSettingsStore::QSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Zonaris"), QStringLiteral("Zonaris")))
{
}

QSettingsStore::QSettingsStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

QSettingsStore::~QSettingsStore() = default;

void QSettingsStore::sync()
{
    m_settings->sync();
}

QString QSettingsStore::read(const QString& lowerKey) const
{
    const QVariant v = m_settings->value(lowerKey);
    // Only texts we wrote ourselves count; anything else reads as nothing stored.
    return v.canConvert<QString>() ? v.toString() : QString();
}

void QSettingsStore::write(const QString& lowerKey, const QString& value)
{
    m_settings->setValue(lowerKey, value);
}

namespace PreferencesStore {
namespace {

constexpr qint64 kNotANumber = std::numeric_limits<qint64>::min();

struct Loader {
    const UserDefaultsStore& store;

    // The stored number, kNotANumber for a text that is no whole number
    // (it then falls back like any number the key does not accept);
    // false when nothing is stored.
    bool number(const char* key, qint64& n) const
    {
        const QString text = store.LoadKeyUserDefaults(QLatin1String(key)).trimmed();
        if (text.isEmpty())
            return false;
        bool ok = false;
        n = text.toLongLong(&ok);
        if (!ok)
            n = kNotANumber;
        return true;
    }
    // 1 sets, 0 clears, anything else leaves the switch; returns n (or -1 when absent).
    qint64 toggle(const char* key, bool& setting, qint64 on = 1, qint64 off = 0) const
    {
        qint64 n = 0;
        if (!number(key, n))
            return -1;
        if (n == on)
            setting = true;
        else if (n == off)
            setting = false;
        return n;
    }
    void ranged(const char* key, qint64& setting, qint64 low, qint64 high, bool resetFirst) const
    {
        if (resetFirst)
            setting = 0;
        qint64 n = 0;
        if (!number(key, n))
            return;
        setting = (n >= low && n <= high) ? n : 0;
    }
};

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void ReadRegistry(Preferences& p, const UserDefaultsStore& store)
{
    p.prefs_GlobalZonesOverview = false;
    p.prefs_skipextendedparams = false;
    p.prefs_deleteloopinfos = false;
    p.prefs_mouseediting = false;
    p.prefs_correctonesamplediff = false;
    p.prefs_writealwayshilokey = false;
    p.prefs_usenotenumbersnotnames = true;
    p.boolC4isSixty = true;

    const Loader l{store};
    qint64 n = 0;
    if (l.number("ImportWAVFineTune", n))
        p.prefs_importfinetune = (n == 1 || n == 2) ? n : 0;
    l.toggle("WAVImportAlwaysWithLoopInfos", p.prefs_alwaysimportloopinfo);
    l.toggle("ImportDrumMode", p.prefs_ImportDrumMode);
    l.toggle("AlwayImportLoopFromWAVSFZOpen", p.prefs_alwaysimportnewloopsfromwav);
    l.toggle("C4IS60ROL", p.boolC4isSixty);
    l.toggle("NoWarningFileNew", p.prefs_nowarningfilenew);
    l.toggle("UpdateLoopEndinfoFromWAV", p.prefs_alwaysupdateloopinfofromwavfiles);
    l.ranged("ImportStartValue", p.prefs_ImportStartValue, 1, 128, true);
    l.ranged("ImportStepValue", p.prefs_ImportStepValue, 1, 128, true);
    p.prefs_ImportFileText.clear();
    l.ranged("ImportFileNewFunction", p.prefs_ImportFileNewFunction, 0, 4, false);
    l.ranged("DistributeSamplesEvenly", p.prefs_distributeEvenly, 0, 6, false);
    l.toggle("SMPLINSTbeforeDATA", p.boolSchreibeSMPLBeforeDATA);
    l.toggle("AlwaysSortZonesBeforeExport", p.prefs_alwayssortzones);
    const QString updateServer = store.LoadKeyUserDefaults(QStringLiteral("UpdateServer")).trimmed();
    if (!updateServer.isEmpty())
        p.prefs_updateserver = updateServer;
    if (l.toggle("UnifyPlugInGuruMode", p.prefs_unifyplugingurumode) == 1)
        p.prefs_alwaysimportloopinfo = true;
    l.toggle("AlwaysIgnoreKeyOnExport", p.prefs_alwaysignorekeyonexport);
    if (l.toggle("AlwaysWritePitchKeycenter", p.prefs_alwayswritepitchkeycenter) == 0)
        p.prefs_alwaysignorekeyonexport = false;
    l.toggle("NoteNumbersNotNames", p.prefs_usenotenumbersnotnames);
    if (l.toggle("AlwaysHiLoKey", p.prefs_writealwayshilokey) == 0) {
        p.prefs_alwayswritepitchkeycenter = false;
        p.prefs_alwaysignorekeyonexport = false;
    }
    l.toggle("CorrectOneSample", p.prefs_correctonesamplediff);
    l.toggle("EnableMouseEditing", p.prefs_mouseediting, 1, 99);
    l.toggle("DeleteLoopInfos", p.prefs_deleteloopinfos);
    l.toggle("SkipExtendedParams", p.prefs_skipextendedparams);
    l.toggle("ShowGlobalZonesOverview", p.prefs_GlobalZonesOverview);
    const QString site = store.LoadKeyUserDefaults(QStringLiteral("ProductWebsite")).trimmed();
    if (!site.isEmpty())
        p.prefs_productwebsite = site;
}

void WriteRegistry(const Preferences& p, UserDefaultsStore& s)
{
    auto put = [&s](const char* key, const QString& value) { s.SaveKeyUserDefaults(QLatin1String(key), value); };
    auto inRange = [](qint64 v, qint64 low, qint64 high) { return v >= low && v <= high; };

    put("NoteNumbersNotNames", flag(p.prefs_usenotenumbersnotnames));
    put("SMPLINSTbeforeDATA", flag(p.boolSchreibeSMPLBeforeDATA));
    put("C4IS60ROL", flag(p.boolC4isSixty));
    put("AlwayImportLoopFromWAVSFZOpen", flag(p.prefs_alwaysimportnewloopsfromwav));
    put("NoWarningFileNew", flag(p.prefs_nowarningfilenew));
    put("UpdateLoopEndinfoFromWAV", flag(p.prefs_alwaysupdateloopinfofromwavfiles));
    put("WAVImportAlwaysWithLoopInfos", flag(p.prefs_alwaysimportloopinfo));
    put("DistributeSamplesEvenly",
        QString::number(inRange(p.prefs_distributeEvenly, 0, 6) ? p.prefs_distributeEvenly : 0));
    put("ImportDrumMode", flag(p.prefs_ImportDrumMode));
    if (inRange(p.prefs_importfinetune, 0, 2))
        put("ImportWAVFineTune", QString::number(p.prefs_importfinetune));
    // A cleared start or step value is stored as "0" too, so that the next
    // load does not bring back an older one.
    put("ImportStartValue", QString::number(inRange(p.prefs_ImportStartValue, 1, 128) ? p.prefs_ImportStartValue : 0));
    put("ImportStepValue", QString::number(inRange(p.prefs_ImportStepValue, 1, 128) ? p.prefs_ImportStepValue : 0));
    if (inRange(p.prefs_ImportFileNewFunction, 0, 4))
        put("ImportFileNewFunction", QString::number(p.prefs_ImportFileNewFunction));
    put("AlwaysIgnoreKeyOnExport", flag(p.prefs_alwaysignorekeyonexport));
    put("AlwaysSortZonesBeforeExport", flag(p.prefs_alwayssortzones));
    put("UnifyPlugInGuruMode", flag(p.prefs_unifyplugingurumode));
    put("AlwaysWritePitchKeycenter", flag(p.prefs_alwayswritepitchkeycenter));
    if (!p.prefs_alwayswritepitchkeycenter)
        put("AlwaysIgnoreKeyOnExport", flag(false));
    put("AlwaysHiLoKey", flag(p.prefs_writealwayshilokey));
    if (!p.prefs_writealwayshilokey) {
        put("AlwaysWritePitchKeycenter", flag(false));
        put("AlwaysIgnoreKeyOnExport", flag(false));
    }
    put("CorrectOneSample", flag(p.prefs_correctonesamplediff));
    put("EnableMouseEditing", p.prefs_mouseediting ? QStringLiteral("1") : QStringLiteral("99"));
    put("DeleteLoopInfos", flag(p.prefs_deleteloopinfos));
    put("SkipExtendedParams", flag(p.prefs_skipextendedparams));
    put("ShowGlobalZonesOverview", flag(p.prefs_GlobalZonesOverview));
}

} // namespace PreferencesStore
