// The main window's own life: its opening, its resizing, and its mouse,
// drop, key and close events; the services it offers the application object.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "app/FileDropFilter.h"
#include "app/FileTypes.h"
#include "app/LaunchDispatch.h"
#include "app/Pictures.h"
#include "formats/exs/ExsImport.h"
#include "formats/sfz/SfzReader.h"
#include "ui/tools/wndwNewZone.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

App& app()
{
    return *App::instance();
}

QImage bitmapFor(const QWidget* canvas)
{
    QImage bitmap(std::max(1, canvas->width()), std::max(1, canvas->height()), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    return bitmap;
}

// Makes a call once the window is on screen: the window manager places a
// window between its show and its first expose, and a window centred over
// it before then lands at the corner of the screen.
class WhenOnScreen : public QObject {
public:
    WhenOnScreen(QWidget* window, std::function<void()> call)
        : QObject(window), m_window(window), m_call(std::move(call))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWindow* handle = m_window->windowHandle();
        if (watched == m_window && event->type() == QEvent::Show && handle) {
            m_window->removeEventFilter(this);
            handle->installEventFilter(this);
        } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            QTimer::singleShot(0, m_window, std::move(m_call));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_call;
};

} // namespace

void Window1::Event_Open()
{
    offscreenCanvas1 = bitmapFor(Canvas1);
    app().DisableTabbingModeCocoa(this);
    const qint64 width = app().GibMirMaximalScreenWidth();
    const qint64 height = app().GibMirMaximalScreenHeight();
    app().makeHatchPictures(width, height);
    Pictures::setTransparent(QStringLiteral("Picturei"));
    Pictures::setTransparent(QStringLiteral("attention"));

    // Out of sight but focusable: the zone map's keys go through it.
    anchors().place(blankEditField, QRect(-100, -100, blankEditField->width(), blankEditField->height()),
                    FormAnchors::None);
    instrument.SampleNrWirdPerMausEditiert = -1;
    instrument.FillTestSamples();
    CheckGroupsUndPasseFelderAn();

    const QStringList dropTypes = FileTypes::mainWindowDropTypes();
    new FileDropFilter(this, dropTypes, [this](const QStringList& paths) { Event_DropObject(paths, 0); });
    // The zone map hands its drops to the same routine itself.
    new FileDropFilter(Canvas1, dropTypes);

    setWindowTitle(app().composeNameAndVersion());

    // The overview comes back as it was left; the triangle's handler places
    // and shows it.
    DisclosureTriangle1->setValue(app().prefs.prefs_GlobalZonesOverview);
    overviewPlacedBeforeShow = DisclosureTriangle1->value();

    // The sample import window opens over this window, as from the menu.
    const QString launchItem = app().commandlinefolderitem;
    const DocumentKind launchKind = classifyDocument(launchItem);
    if (launchKind == DocumentKind::Folder || launchKind == DocumentKind::Sample)
        new WhenOnScreen(this, [this, launchItem] { App::runGuarded([&] { dispatchDocument(launchItem, *this); }); });
    else
        dispatchDocument(launchItem, *this);

    // Never smaller than the form; no screen at all leaves the form's maximum.
    if (height > 0)
        setMaximumHeight(int(std::clamp<qint64>(height, minimumHeight(), QWIDGETSIZE_MAX)));
    if (width > 0)
        setMaximumWidth(int(std::clamp<qint64>(width, minimumWidth(), QWIDGETSIZE_MAX)));
    AendereOberflaeche();
    App::keepBelowMenuBar(this);
}

void Window1::Event_Resizing()
{
    offscreenCanvas1 = bitmapFor(Canvas1);
    PagePanel1->update();
}

void Window1::Event_Resized()
{
    Event_Resizing();
}

void Window1::Event_MouseExit()
{
    MoveSampleDimension = 0;
}

void Window1::Event_MouseUp(int, int)
{
    MoveSampleDimension = 0;
}

void Window1::Event_DropObject(const QStringList& paths, int)
{
    FolderItemDropOnWindow(paths);
}

bool Window1::Event_KeyDown(const QString& key)
{
    // A key a text field or list let pass (Backspace in the zone list) is
    // not the zone map's: it would delete a zone.
    if (zoneMapHasKeyFocus())
        KeyPressedMethod(key);
    return false;
}

void Window1::Event_Close()
{
    // The application quits as File > Quit does: it closes the other windows
    // as a quit and ends its event loop, and without a running loop (a close
    // before it starts) nothing is left pending to end the next one at once.
    // Queued, as this window is still closing; a quit under way ends by itself.
    if (!App::quitting())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void Window1::FolderItemDropOnWindow(const QStringList& paths)
{
    ::FolderItemDropOnWindow(paths, *this);
}

void Window1::OpenDirectory(const QString& path)
{
    ::OpenDirectory(path, *this);
}

// ---- Qt's events ----

void Window1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (Canvas1 && !offscreenCanvas1.isNull())
        App::runGuarded([this] { Event_Resized(); });
}

void Window1::leaveEvent(QEvent* event)
{
    App::runGuarded([this] { Event_MouseExit(); });
    QMainWindow::leaveEvent(event);
}

void Window1::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    App::runGuarded([this, p] { Event_MouseUp(p.x(), p.y()); });
    QMainWindow::mouseReleaseEvent(event);
}

void Window1::keyPressEvent(QKeyEvent* event)
{
    const QString key = Form::keyText(event);
    bool handled = false;
    App::runGuarded([this, &key, &handled] { handled = Event_KeyDown(key); });
    if (!handled)
        QMainWindow::keyPressEvent(event);
}

void Window1::closeEvent(QCloseEvent* event)
{
    // Closing the main window quits; with unsaved changes it asks first (a
    // quit has asked already), and so for files handed over meanwhile. An
    // open import window closes first, so that its choices reach the
    // settings written at quit.
    bool goOn = true;
    if (!App::quitting())
        App::runGuarded([this, &goOn] { goOn = app().askBeforeQuit([this] { return mayReplaceInstrument(); }); });
    if (!goOn) {
        event->ignore();
        return;
    }
    event->accept();
    if (QWidget* import = sampleImportWindow.existing())
        import->close();
    App::runGuarded([this] { Event_Close(); });
}

QString Window1::strAppNameAndVersion() const
{
    const App* a = App::instance();
    return a ? a->strAppNameAndVersion : Host::strAppNameAndVersion();
}

// ---- what the application object and the dispatchers use ----

void Window1::Show()
{
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// An open counts the sample files afresh, also for the instrument it had:
// they may have changed on disk since.
void Window1::OpenSFZFile(const QString& path)
{
    if (!mayReplaceInstrument())
        return;
    StatusZeileNeuZaehlen();
    const App* a = App::instance();
    m_originalSfzReported = false;
    if (::OpenSFZFile(instrument, path, a ? a->prefs : Preferences{})) {
        // A report left from the file before would read as one on this file.
        if (!m_originalSfzReported)
            closeOriginalSfzReport();
        instrument.sampleFilesRenamedOnDisk = false;
        markInstrumentUnchanged();
    }
}

void Window1::OpenEXSFileEndian(const QString& path)
{
    if (!mayReplaceInstrument())
        return;
    StatusZeileNeuZaehlen();
    // The import clears the instrument, and with it the renamed mark, once it
    // takes the file; a refused file leaves the instrument as it was.
    if (exs::OpenEXSFileEndian(instrument, path)) {
        closeOriginalSfzReport();
        markInstrumentUnchanged();
    }
}

