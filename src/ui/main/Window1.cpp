// The main window: its frame, the order of building its form, the keyboard
// order of its controls and the instrument fields' link to the instrument.
#include "ui/main/Window1.h"

#include "app/App.h"
#include "ui/tools/wndwGlobalZones.h"

#include <QMoveEvent>

#include <algorithm>

namespace {

constexpr int kDesignWidth = 768;
constexpr int kDesignHeight = 540;
constexpr int kMaximumSize = 32000;

// Controls that enclose others take part in the keyboard order through their
// children.
QList<QWidget*> orderedChildren(QWidget* container)
{
    QList<QWidget*> children;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->property("TabIndex").isValid())
            children << w;
    }
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        return a->property("TabIndex").toInt() < b->property("TabIndex").toInt();
    });
    return children;
}

void collectFocusChain(QWidget* container, QList<QWidget*>& chain)
{
    for (QWidget* w : orderedChildren(container)) {
        chain << w;
        if (auto* panel = qobject_cast<PagePanel*>(w)) {
            for (int i = 0; i < panel->count(); ++i)
                collectFocusChain(panel->page(i), chain);
        } else {
            collectFocusChain(w, chain);
        }
    }
}

} // namespace

Window1::Window1(QWidget* parent) : QMainWindow(parent), DialogHost(this), instrument(this)
{
    Layout();
    CreateControls();
    AddMenuHandlers(this);
    const auto watch = [this](bool shown) { toolWindowShown(shown); };
    const auto watchAll = [&](auto&... windows) { (windows.watchShowing(watch), ...); };
    watchAll(missingFilesWindow, renameWindow, extraParameterWindow, newGroupDialog, deleteGroupDialog,
             moveZonesWindow, transposeWindow, tuneWindow, removeLoopInfoWindow, sampleFolderWindow, oneShotWindow,
             changeSampleWindow, veloSplitsWindow, readHeaderWindow, rootKeyWindow, sampleImportWindow);
}

Window1::~Window1()
{
    releaseMenuBar();
    // The controls go first, while the window is whole, and raise nothing on
    // their way out; the instrument no longer reaches back into the window.
    for (QObject* o : m_form->findChildren<QObject*>())
        o->blockSignals(true);
    delete m_form;
    m_form = nullptr;
    instrument.setHost(nullptr);
}

void Window1::Event_Moved() {}

void Window1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // An overview opened at start was placed before the window manager put
    // the main window on screen; its first move places it again.
    if (overviewPlacedBeforeShow && event->spontaneous()) {
        overviewPlacedBeforeShow = false;
        if (m_globalZones && m_globalZones->isVisible())
            App::runGuarded([this] { PlatziereGlobalZones(); });
    }
    Event_Moved();
}

void Window1::Layout()
{
    installMenuBar();
    setWindowTitle(QStringLiteral("Zonaris"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);

    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("form"));
    m_form->setMinimumSize(kDesignWidth, kDesignHeight);
    m_form->setMaximumSize(kMaximumSize, kMaximumSize);
    m_form->setAutoFillBackground(true);
    QPalette pal = m_form->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_form->setPalette(pal);
    setCentralWidget(m_form);
    m_form->resize(kDesignWidth, kDesignHeight);
    resize(kDesignWidth, kDesignHeight);

    m_anchors = new FormAnchors(m_form, QSize(kDesignWidth, kDesignHeight));
}

void Window1::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
    applyTabOrder();
    edtFieldFullPath_Open(edtFieldFullPath);
    instrumentTextsChanged();
}

void Window1::applyTabOrder()
{
    QList<QWidget*> chain;
    collectFocusChain(m_form, chain);
    QWidget* previous = nullptr;
    for (QWidget* w : chain) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void Window1::instrumentTextsChanged()
{
    // Only a differing text is written, so the caret stays where the user types.
    if (edtFieldInstrumentName && edtFieldInstrumentName->text() != instrument.instrumentName())
        edtFieldInstrumentName->setText(instrument.instrumentName());
    if (edtInstrumentOffsetPath && edtInstrumentOffsetPath->text() != instrument.offsetPath())
        edtInstrumentOffsetPath->setText(instrument.offsetPath());
}
