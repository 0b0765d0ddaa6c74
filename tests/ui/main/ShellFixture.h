#pragma once

#include "app/App.h"
#include "settings/PreferencesStore.h"
#include "ui/main/Window1Factory.h"

#include <gtest/gtest.h>

// The real application object with settings in memory and no main window
// yet; each test starts from the shipped version and default settings.
class ShellFixture : public ::testing::Test {
protected:
    App& app = *App::instance();
    MemoryStore* store = nullptr;

    void SetUp() override
    {
        app.releaseMainWindow();
        app.commandlinefolderitem.clear();
        app.prefs = Preferences();
        app.version = AppVersion::shipped();
        auto memory = std::make_unique<MemoryStore>();
        store = memory.get();
        app.setStore(std::move(memory));
        app.setMainWindowFactory(makeWindow1Factory(app));
    }
    void TearDown() override
    {
        app.releaseMainWindow();
        app.setMainWindowFactory({});
    }
};
