/*
 * Hands the application a callable that builds the main window, gives it a preview that forwards
 * to the application, then opens it.
 */
#include "ui/main/Window1Factory.h"

#include "ui/main/SamplePreview.h"
#include "ui/main/Window1.h"

namespace {

class AppPreview : public SamplePreview {
public:
    explicit AppPreview(App& app) : m_app(app) {}
    void Audio_Play(const QString& path) override { m_app.Audio_Play(path); }
    void Audio_PlayAutoPlay(const QString& path) override { m_app.Audio_PlayAutoPlay(path); }
    void Audio_Stop() override { m_app.Audio_Stop(); }

private:
    App& m_app;
};

} // namespace

App::WindowFactory makeWindow1Factory(App& app)
{
    return [&app]() -> std::unique_ptr<MainWindowPort> {
        // Made once and kept until the program ends, so the window's pointer to it stays valid.
        static AppPreview preview(app);
        auto window = std::make_unique<Window1>();
        window->setSamplePreview(&preview);
        window->Event_Open();
        return window;
    };
}
