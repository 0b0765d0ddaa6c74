#pragma once

#include "app/AppVersion.h"
#include "app/MainWindowPort.h"
#include "app/SamplePreview.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QColor;
class QTimer;
class QWidget;
class SingleInstance;
class UserDefaultsStore;

// The application object: owns the settings, the main window and the sample
// preview for the whole run, and turns start-up, handed-over documents and
// quitting into the program's events.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // The one application object; nullptr while there is none (a test's
    // plain QApplication).
    static App* instance();

    // ---- settings ----
    Preferences prefs;
    // Where the settings live; QSettings of "Zonaris" unless replaced.
    void setStore(std::unique_ptr<UserDefaultsStore> store);
    UserDefaultsStore& store() { return *m_store; }
    void ReadRegistry();
    void WriteRegistry();
    QString LoadKeyUserDefaults(const QString& key) const;
    void SaveKeyUserDefaults(const QString& key, const QString& value);

    // ---- run-wide values ----
    AppVersion version;           // fixed at start-up
    QString strAppNameAndVersion; // set once when the main window opens
    bool prefs_arbeitemitpunktenpath = false;
    QString commandlinefolderitem; // the file or folder handed over at launch; empty = none
    QImage gitterdisplay;          // red hatch over overlapping zones
    QImage gitterdisplaytastatur;  // grey hatch over the keyboard strip
    QString MacOSVersionAbfrage;   // cached operating-system version text

    // Composes strAppNameAndVersion from the version numbers and returns it.
    const QString& composeNameAndVersion();

    // ---- the main window ----
    using WindowFactory = std::function<std::unique_ptr<MainWindowPort>()>;
    void setMainWindowFactory(WindowFactory factory);
    // The main window, made on first use; nullptr when none can be made.
    MainWindowPort* Window1();
    MainWindowPort* existingMainWindow() const { return m_window.get(); }
    // Gives up the main window (the next reach makes a new one).
    std::unique_ptr<MainWindowPort> releaseMainWindow();

    // ---- application events ----
    // Raises the start-up events from the event loop: one open-document
    // event per document, or the new-document event without any.
    void startUp(const QStringList& documents);
    void Event_NewDocument();
    void Event_OpenDocument(const QString& path);
    // Quitting: stops the preview and writes the settings.
    void Event_Close();
    // Documents handed over by later starts become open-document events; an
    // empty hand-over brings the main window to the front.
    // Hand-overs that come while a modal dialog is open wait for it to
    // close and then open in the order they came.
    void acceptHandOvers(SingleInstance& instance);

    // ---- sample preview ----
    void Audio_Stop();
    // Where there is no audio output to play to, the main window says so,
    // once until a preview plays again.
    void Audio_Play(const QString& path);
    void Audio_PlayAutoPlay(const QString& path);
    WavPlayModule& wavPlayModule() { return m_preview; }

    // ---- window and system services ----
    QString WelcheMacOSVersionIstDas();
    void DisableTabbingModeCocoa(QWidget* window);
    void VerbindeZweiFenster(QWidget* parent, QWidget* child);
    // Moves the window down when its frame's top lies above the usable area
    // of the first display; left, width and height stay.
    static void keepBelowMenuBar(QWidget* window);
    qint64 GibMirMaximalScreenHeight() const;
    qint64 GibMirMaximalScreenWidth() const;
    // A one-pixel checkerboard in the colour: (x, y) coloured when x + y is even.
    static void GibMirEinGitter(QImage* picture, const QColor& colour);
    // The two hatch pictures, width by height and width by 51.
    void makeHatchPictures(qint64 width, qint64 height);

    // ---- failures at the handler boundary ----
    // Runs fn; an exception is caught and shown instead of leaving a handler.
    void guarded(const std::function<void()>& fn);
    // The same through the running application object; without one (a test's
    // plain QApplication) an exception is only swallowed.
    static void runGuarded(const std::function<void()>& fn);
    void reportFailure(const QString& what);
    // Replaces the message box that reports a failure (tests).
    std::function<void(const QString&)> failureReporter;

    bool notify(QObject* receiver, QEvent* event) override;

    // True while a quit request closes the windows: a window that would
    // otherwise refuse its close (the overview only hides) lets it through.
    static bool quitting();
    // Runs the questions of a quit (ask: whether to go ahead). Files handed
    // over meanwhile wait; when the answer is to quit, asks whether to keep
    // the editor open for them. Whether the quit goes ahead.
    bool askBeforeQuit(const std::function<bool()>& ask);

protected:
    bool event(QEvent* e) override;

private:
    void openHandedOver();
    bool keepsRunningForHandOvers();
    // The open-document event; answered: the user has already agreed to
    // replace the instrument with it (a quit's questions).
    void openDocument(const QString& path, bool answered);
    bool mayReplaceWith(MainWindowPort& window, const QString& fileName);

    std::unique_ptr<UserDefaultsStore> m_store;
    // Handed-over files not opened yet; an empty entry only raises the window.
    QStringList m_handedOver;
    bool m_openingHandedOver = false;
    bool m_askingQuit = false;
    // How many of the first handed-over files the quit's questions answered for.
    qsizetype m_answeredHandOvers = 0;
    QTimer* m_handOverRetry = nullptr;
    WindowFactory m_factory;
    std::unique_ptr<MainWindowPort> m_window;
    WavPlayModule m_preview;
    bool m_toldNoOutput = false;
    bool m_quitting = false;
};
