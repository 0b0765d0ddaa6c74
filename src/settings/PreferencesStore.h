#pragma once

#include "settings/Preferences.h"

#include <QHash>
#include <QString>

#include <memory>

class QSettings;

// A per-user map from key to text that outlives the run. Keys are lower-cased
// before they reach the store, so keys differing only in case name one entry.
class UserDefaultsStore {
public:
    virtual ~UserDefaultsStore() = default;

    // The text stored under the key; empty when nothing is.
    QString LoadKeyUserDefaults(const QString& key) const;
    // Stores the text under the key; an empty key does nothing.
    void SaveKeyUserDefaults(const QString& key, const QString& value);

protected:
    virtual QString read(const QString& lowerKey) const = 0;
    virtual void write(const QString& lowerKey, const QString& value) = 0;
};

// The production store: QSettings of organisation and application "Zonaris"
// in the native format, or a settings file of the caller's choosing.
class QSettingsStore : public UserDefaultsStore {
public:
    QSettingsStore();
    explicit QSettingsStore(const QString& iniFile);
    ~QSettingsStore() override;
    void sync();

protected:
    QString read(const QString& lowerKey) const override;
    void write(const QString& lowerKey, const QString& value) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

// A store that lives only as long as the object: for tests and tools.
class MemoryStore : public UserDefaultsStore {
public:
    QHash<QString, QString> entries;

protected:
    QString read(const QString& lowerKey) const override { return entries.value(lowerKey); }
    void write(const QString& lowerKey, const QString& value) override { entries.insert(lowerKey, value); }
};

namespace PreferencesStore {

// Fills the settings from the store, with the dependencies between them.
void ReadRegistry(Preferences& prefs, const UserDefaultsStore& store);
// Writes every stored setting; the dependencies are written too.
void WriteRegistry(const Preferences& prefs, UserDefaultsStore& store);

} // namespace PreferencesStore
