#include "settings/PreferencesStore.h"

namespace PreferencesStore {

void ReadRegistry(Preferences&) {}
void WriteRegistry(const Preferences&) {}

} // namespace PreferencesStore
