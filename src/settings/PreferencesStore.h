#pragma once

#include "settings/Preferences.h"

// Loading and saving the settings in the per-user store.
namespace PreferencesStore {

void ReadRegistry(Preferences& prefs);
void WriteRegistry(const Preferences& prefs);

} // namespace PreferencesStore
