#pragma once

#include "app/App.h"

// How the application object makes its main window: the form, then its
// opening; the window plays its previews through the application.
App::WindowFactory makeWindow1Factory(App& app);
