// File > "Save SFZ instrument with samples...".
#include "ui/main/Window1.h"

#include "app/App.h"
#include "formats/sfz/SaveWithSamples.h"

#include <exception>

bool Window1::_FileSaveSFZinstrumentwithsamples_Action()
{
    bool saved = false;
    // A value typed just before the command is in the model before the
    // sort or the copies.
    commitBeforeCommand();
    const auto run = [this, &saved] {
        // Without the application object (a test's plain QApplication) the
        // settings are the defaults.
        static const Preferences defaults;
        const Preferences& prefs = App::instance() ? App::instance()->prefs : defaults;
        saved = SaveSFZWithSamplesCommand(instrument, prefs, *this) == SaveWithSamplesResult::Saved;
    };
    if (App* a = App::instance()) {
        a->guarded(run);
    } else {
        try {
            run();
        } catch (const std::exception& e) {
            showMessage(QStringLiteral("Sorry, something went wrong here!!"), QString::fromUtf8(e.what()));
        } catch (...) {
            showMessage(QStringLiteral("Sorry, something went wrong here!!"));
        }
    }
    if (saved)
        markInstrumentUnchanged();
    return saved;
}
