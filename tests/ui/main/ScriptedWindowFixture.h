#pragma once

#include "ScriptedWindow1.h"
#include "StopCountingPreview.h"

#include "app/App.h"
#include "settings/PreferencesStore.h"

#include <gtest/gtest.h>

#include <memory>

// An opened scripted main window on default settings kept in memory, its
// preview counting stops; each test adds what it needs.
class ScriptedWindowFixture : public ::testing::Test {
protected:
    App& app = *App::instance();
    StopCountingPreview preview;
    std::unique_ptr<ScriptedWindow1> win;

    void SetUp() override
    {
        app.prefs = Preferences();
        app.setStore(std::make_unique<MemoryStore>());
        win = std::make_unique<ScriptedWindow1>();
        win->setSamplePreview(&preview);
        win->Event_Open();
    }
    void TearDown() override { win.reset(); }
};
