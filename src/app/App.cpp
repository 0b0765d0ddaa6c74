#include "app/App.h"

#include "app/LaunchDispatch.h"
#include "app/SingleInstance.h"
#include "model/Host.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/PreferencesStore.h"

#include <QColor>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QOperatingSystemVersion>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_store(std::make_unique<QSettingsStore>())
    , m_preview(makeDefaultPreviewBackend())
{
    version = AppVersion::shipped();
    setOrganizationName(QLatin1String(kProductName));
    setApplicationName(QLatin1String(kProductName));
    setApplicationVersion(AppVersion::versionText());
    // Tool windows may stay open; only the main window's close quits.
    setQuitOnLastWindowClosed(false);
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { guarded([this] { Event_Close(); }); });
}

App::~App()
{
    m_preview.StopASound();
    m_window.reset(); // widgets go before the application object
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

// ---- settings ----

void App::setStore(std::unique_ptr<UserDefaultsStore> store)
{
    if (store)
        m_store = std::move(store);
}

void App::ReadRegistry()
{
    PreferencesStore::ReadRegistry(prefs, *m_store);
    // Note names follow the octave convention just loaded, from the first
    // name the window shows.
    RootkeyNameConv::FillNoteListAtStart(prefs.boolC4isSixty);
}

void App::WriteRegistry()
{
    PreferencesStore::WriteRegistry(prefs, *m_store);
    if (auto* settings = dynamic_cast<QSettingsStore*>(m_store.get()))
        settings->sync();
}

QString App::LoadKeyUserDefaults(const QString& key) const
{
    return m_store->LoadKeyUserDefaults(key);
}

void App::SaveKeyUserDefaults(const QString& key, const QString& value)
{
    m_store->SaveKeyUserDefaults(key, value);
}

const QString& App::composeNameAndVersion()
{
    strAppNameAndVersion = composeAppNameAndVersion(version);
    return strAppNameAndVersion;
}

// ---- the main window ----

void App::setMainWindowFactory(WindowFactory factory)
{
    m_factory = std::move(factory);
}

MainWindowPort* App::Window1()
{
    if (!m_window && m_factory)
        m_window = m_factory();
    return m_window.get();
}

std::unique_ptr<MainWindowPort> App::releaseMainWindow()
{
    return std::move(m_window);
}

// ---- application events ----

void App::startUp(const QStringList& documents)
{
    QTimer::singleShot(0, this, [this, documents] {
        guarded([this, &documents] {
            if (documents.isEmpty()) {
                Event_NewDocument();
                return;
            }
            for (const QString& document : documents)
                guarded([this, &document] { Event_OpenDocument(document); });
        });
    });
}

void App::Event_NewDocument()
{
    // The main window's opening reads the settings: load them first.
    ReadRegistry();
    if (MainWindowPort* window = Window1())
        window->Show();
}

void App::Event_OpenDocument(const QString& path)
{
    openDocument(path, false);
}

namespace {

// Set while a hand-over that was asked about replaces the instrument.
class ReplacementAnswered {
public:
    explicit ReplacementAnswered(MainWindowPort& window) : m_window(window) { m_window.setReplacementAnswered(true); }
    ~ReplacementAnswered() { m_window.setReplacementAnswered(false); }
    ReplacementAnswered(const ReplacementAnswered&) = delete;
    ReplacementAnswered& operator=(const ReplacementAnswered&) = delete;

private:
    MainWindowPort& m_window;
};

} // namespace

void App::openDocument(const QString& path, bool answered)
{
    const QFileInfo item(path);
    const bool usable = !path.isEmpty() && item.exists() && item.isReadable();

    // A named item that cannot be opened is said, once the window shows.
    const auto tellUnusable = [&](MainWindowPort& w) {
        if (usable || path.isEmpty())
            return;
        const QString name = item.fileName().isEmpty() ? path : item.fileName();
        w.host().showMessage(item.exists() ? QStringLiteral("The file \"%1\" could not be read.").arg(name)
                                           : QStringLiteral("The file \"%1\" could not be found.").arg(name));
    };

    MainWindowPort* window = existingMainWindow();
    if (!window) {
        // At launch: the main window's opening dispatches the stored file.
        if (usable && commandlinefolderitem.isEmpty())
            commandlinefolderitem = item.absoluteFilePath();
        ReadRegistry();
        if ((window = Window1())) {
            window->Show();
            tellUnusable(*window);
        }
        return;
    }

    // While running: come to the front; a missing file opens nothing, and
    // the settings in use are kept.
    window->Show();
    if (!usable) {
        tellUnusable(*window);
        return;
    }
    if (!replacesInstrument(classifyDocument(path))) {
        dispatchDocument(path, *window);
        return;
    }
    if (!answered && !mayReplaceWith(*window, item.fileName()))
        return;
    // Asked once: the opener's own save-first question would ask again.
    const ReplacementAnswered once(*window);
    dispatchDocument(path, *window);
}

bool App::mayReplaceWith(MainWindowPort& window, const QString& fileName)
{
    // One question, as New asks: with unsaved changes the save-first
    // question, naming the file, stands in for this one.
    window.commitBeforeCommand();
    if (window.hasUnsavedChanges())
        return window.mayReplaceInstrumentWith(fileName);
    if (prefs.prefs_nowarningfilenew)
        return true;
    return window.host().ask(QStringLiteral("Do you really want to load a new multisample ") + fileName +
                                 QLatin1Char('?'),
                             {QStringLiteral("Yes"), QStringLiteral("No")}) == 0;
}

void App::Event_Close()
{
    Audio_Stop();
    WriteRegistry();
}

void App::acceptHandOvers(SingleInstance& instance)
{
    connect(
        &instance, &SingleInstance::documentsReceived, this,
        [this](const QStringList& files) {
            if (files.isEmpty())
                m_handedOver << QString();
            m_handedOver << files;
            openHandedOver();
        },
        Qt::QueuedConnection);
}

void App::openHandedOver()
{
    // A hand-over that comes during another one's question joins the queue
    // and is opened after it.
    if (m_openingHandedOver)
        return;
    m_openingHandedOver = true;
    while (!m_handedOver.isEmpty()) {
        // Opening under a message box or file dialog would change the
        // instrument beneath the dialog's own operation: wait until it is
        // closed, and until the questions of a quit are answered.
        if (activeModalWidget() || m_askingQuit) {
            if (!m_handOverRetry) {
                m_handOverRetry = new QTimer(this);
                m_handOverRetry->setSingleShot(true);
                m_handOverRetry->setInterval(50);
                connect(m_handOverRetry, &QTimer::timeout, this, &App::openHandedOver);
            }
            m_handOverRetry->start();
            break;
        }
        const QString file = m_handedOver.takeFirst();
        // Kept open for it by a quit's question: it asks nothing more.
        const bool answered = m_answeredHandOvers > 0;
        if (answered)
            --m_answeredHandOvers;
        guarded([this, &file, answered] { openDocument(file, answered); });
    }
    m_openingHandedOver = false;
}

// ---- sample preview ----

void App::Audio_Stop()
{
    m_preview.StopASound();
}

void App::Audio_Play(const QString& path)
{
    if (!m_preview.plays(path))
        return; // a preview that plays goes on
    const PreviewStart started = m_preview.PlayASoundFile(path);
    if (started == PreviewStart::Playing)
        m_toldNoOutput = false;
    if (started != PreviewStart::NoOutput || m_toldNoOutput)
        return;
    // Said once: with autoplay every click would ask for it again.
    m_toldNoOutput = true;
    if (MainWindowPort* window = existingMainWindow())
        window->host().showMessage(QStringLiteral("The sample cannot be played: this system has no audio output."));
}

void App::Audio_PlayAutoPlay(const QString& path)
{
    Audio_Play(path);
}

// ---- window and system services ----

QString App::WelcheMacOSVersionIstDas()
{
    if (!MacOSVersionAbfrage.isEmpty())
        return MacOSVersionAbfrage;
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    MacOSVersionAbfrage = QString::number(std::max(0, os.majorVersion())) + QLatin1Char('.')
        + QString::number(std::max(0, os.minorVersion())) + QLatin1Char('.')
        + QString::number(std::max(0, os.microVersion()));
    return MacOSVersionAbfrage;
}

void App::DisableTabbingModeCocoa(QWidget* window)
{
    if (!window)
        return;
    const QString os = WelcheMacOSVersionIstDas();
    if (os.startsWith(QLatin1String("10.10.")) || os.startsWith(QLatin1String("10.11.")))
        return;
    // Desktop window tabbing has no counterpart here: nothing to switch off.
}

void App::VerbindeZweiFenster(QWidget* parent, QWidget* child)
{
    if (!parent || !child || child == parent)
        return;
    if (child->parentWidget() != parent) {
        const QRect place = child->geometry();
        const bool shown = child->isVisible();
        child->setParent(parent, child->windowFlags() | Qt::Tool);
        child->setGeometry(place);
        if (shown)
            child->show();
    }
    child->setAttribute(Qt::WA_MacAlwaysShowToolWindow, true);
}

void App::keepBelowMenuBar(QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!window || screens.isEmpty())
        return;
    const int availableTop = screens.first()->availableGeometry().top();
    const QRect frame = window->frameGeometry();
    if (frame.top() < availableTop)
        window->move(frame.left(), availableTop);
}

qint64 App::GibMirMaximalScreenHeight() const
{
    qint64 largest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = std::max<qint64>(largest, screen->geometry().height());
    return largest;
}

qint64 App::GibMirMaximalScreenWidth() const
{
    qint64 largest = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = std::max<qint64>(largest, screen->geometry().width());
    return largest;
}

void App::GibMirEinGitter(QImage* picture, const QColor& colour)
{
    if (!picture || picture->isNull() || picture->width() < 1 || picture->height() < 1)
        return;
    const int w = picture->width();
    const int h = picture->height();
    for (int x = 0; x < w; x += 2)
        picture->setPixelColor(x, 0, colour);
    if (h < 2)
        return;
    // Every further row is the first one, shifted right by one on odd rows;
    // drawn over, so uncoloured cells keep what they held.
    const QImage firstRow = picture->copy(0, 0, w, 1);
    QPainter painter(picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    int offset = 1;
    for (int y = 1; y < h; ++y) {
        painter.drawImage(QPoint(offset, y), firstRow);
        offset = 1 - offset;
    }
}

void App::makeHatchPictures(qint64 width, qint64 height)
{
    const auto newPicture = [](qint64 w, qint64 h) {
        // Pictures hold at most 32767 pixels a side.
        w = std::clamp<qint64>(w, 0, 32767);
        h = std::clamp<qint64>(h, 0, 32767);
        if (w < 1 || h < 1)
            return QImage();
        QImage picture(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        return picture;
    };
    gitterdisplay = newPicture(width, height);
    GibMirEinGitter(&gitterdisplay, QColor(228, 49, 40));
    gitterdisplaytastatur = newPicture(width, 51);
    GibMirEinGitter(&gitterdisplaytastatur, QColor(186, 186, 186));
}

// ---- failures ----

void App::guarded(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("unknown error"));
    }
}

void App::runGuarded(const std::function<void()>& fn)
{
    if (App* a = instance()) {
        a->guarded(fn);
        return;
    }
    try {
        fn();
    } catch (...) {
    }
}

void App::reportFailure(const QString& what)
{
    if (failureReporter) {
        failureReporter(what);
        return;
    }
    QMessageBox::warning(activeWindow(), QString(),
                         QStringLiteral("The action could not be completed: ") + what);
}

bool App::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("unknown error"));
    }
    return false;
}

bool App::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(e)->file();
        guarded([this, &file] { Event_OpenDocument(file); });
        return true;
    }
    if (e->type() == QEvent::Quit) {
        // Asked before Qt closes any window: a Cancel then leaves every
        // window as it was, not only the main window.
        const bool mayQuit = askBeforeQuit([this] {
            bool ok = true;
            for (QWidget* w : topLevelWidgets())
                if (auto* port = dynamic_cast<MainWindowPort*>(w); port && ok)
                    guarded([port, &ok] { ok = port->mayQuit(); });
            return ok;
        });
        if (!mayQuit)
            return true;
        // Qt closes every window before it quits and gives up when one
        // refuses; while it does, the windows know it is a quit.
        m_quitting = true;
        const bool result = QApplication::event(e);
        m_quitting = false;
        return result;
    }
    return QApplication::event(e);
}

bool App::quitting()
{
    const App* app = instance();
    return app && app->m_quitting;
}

bool App::askBeforeQuit(const std::function<bool()>& ask)
{
    // Opened under the answer, a handed-over file would replace the
    // instrument in the middle of the quit.
    const bool outer = m_askingQuit;
    m_askingQuit = true;
    if (!outer)
        m_answeredHandOvers = 0; // this quit's answers decide anew
    bool goOn = true;
    guarded([&] { goOn = ask() && !keepsRunningForHandOvers(); });
    m_askingQuit = outer;
    return goOn;
}

bool App::keepsRunningForHandOvers()
{
    MainWindowPort* window = existingMainWindow();
    bool dropped = false;
    // Files handed over while the question is open are asked about after it.
    while (window) {
        QStringList names;
        for (const QString& file : std::as_const(m_handedOver))
            if (!file.isEmpty())
                names << QFileInfo(file).fileName();
        if (names.isEmpty())
            break;
        const qsizetype asked = m_handedOver.size();
        const bool one = names.size() == 1;
        const QString question =
            QStringLiteral("The editor was handed %1 to open while it was about to quit: \"%2\". Do you want to "
                           "keep the editor open for %3?")
                .arg(one ? QStringLiteral("a file") : QStringLiteral("files"), names.join(QStringLiteral("\", \"")),
                     one ? QStringLiteral("it") : QStringLiteral("them"));
        // Only the explicit button drops them. Kept, they open with no
        // further question: the quit's own questions were answered for them.
        if (window->host().ask(question, {QStringLiteral("Keep Open"), QStringLiteral("Quit")}) != 1) {
            m_answeredHandOvers = asked;
            return true;
        }
        m_handedOver.remove(0, asked);
        dropped = true;
    }
    if (dropped) {
        m_handedOver.clear(); // what is left only raises the window
        if (m_handOverRetry)
            m_handOverRetry->stop();
    }
    return false;
}
