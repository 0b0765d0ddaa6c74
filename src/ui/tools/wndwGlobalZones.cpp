/*
 * Shows a picture supplied by the owner on a canvas that covers a floating tool window, and hands
 * clicks back as canvas coordinates. The canvas only emits signals, which the window connects to
 * Canvas2_MouseDown and Canvas2_Paint. A new size remakes offscreenCanvas2, and a later paint has
 * the owner rebuild the picture before it is drawn. A close is refused unless the application is
 * quitting.
 */
#include "ui/tools/wndwGlobalZones.h"

#include "app/App.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <exception>

namespace {
constexpr int kWidth = 768;
constexpr int kHeight = 64;

// Swallows every exception from f, because the owner's callbacks run inside Qt event handlers and
// Qt does not support exceptions passing through its event loop.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (const std::exception&) {
        // A failed redraw or click leaves the window as it was.
    } catch (...) {
    }
}
} // namespace

GlobalZonesCanvas::GlobalZonesCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The canvas may draw nothing or only part of its area, so Qt has to keep filling the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void GlobalZonesCanvas::mousePressEvent(QMouseEvent* event)
{
    bool consumed = false;
    const QPoint p = event->position().toPoint();
    emit mouseDown(p.x(), p.y(), consumed);
    event->accept();
}

void GlobalZonesCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The painter lives only until this function returns, so a slot has to be connected directly
    // and must not keep the reference.
    emit paint(painter);
}

wndwGlobalZones::wndwGlobalZones(Owner owner, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_owner(std::move(owner))
{
    Layout();
    CreateControls();
    Event_Open();
}

void wndwGlobalZones::Layout()
{
    setWindowTitle(QStringLiteral("All zones / all groups - Navigator"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(256, 64);
    setMaximumSize(4000, 2000);
    resize(kWidth, kHeight);
}

void wndwGlobalZones::CreateControls()
{
    m_canvas = new GlobalZonesCanvas(this);
    m_canvas->setObjectName(QStringLiteral("Canvas2"));
    m_canvas->setGeometry(0, 0, kWidth, kHeight);
    connect(m_canvas, &GlobalZonesCanvas::mouseDown, this,
            [this](int x, int y, bool& consumed) { consumed = Canvas2_MouseDown(m_canvas, x, y); });
    connect(m_canvas, &GlobalZonesCanvas::paint, this,
            [this](QPainter& g) { Canvas2_Paint(m_canvas, g); });
}

void wndwGlobalZones::makeOffscreen()
{
    const QSize size = m_canvas->size();
    // A QImage with a zero side is null, hence at least 1 x 1. The pixels are left unset.
    offscreenCanvas2 = QImage(std::max(size.width(), 1), std::max(size.height(), 1),
                              QImage::Format_RGB32);
}

void wndwGlobalZones::followSize()
{
    // Both sizes are tested, since the canvas can already fit while the bitmap is still the old
    // one.
    if (m_canvas->size() == size() && offscreenCanvas2.size() == size())
        return;
    m_canvas->setGeometry(rect());
    Event_Resizing();
    Event_Resized();
}

bool wndwGlobalZones::Canvas2_MouseDown(GlobalZonesCanvas*, int x, int y)
{
    if (m_owner.selectAt)
        guarded([&] { m_owner.selectAt(x, y); });
    return false;
}

void wndwGlobalZones::Canvas2_Paint(GlobalZonesCanvas* canvas, QPainter& g)
{
    // Without a picture this returns before rebuild is called, so painting never produces the
    // first one.
    if (!m_owner.picture || !m_owner.picture() || m_owner.picture()->isNull())
        return;
    if (wndwGlobalsZonesIsResizing) {
        const QImage& pic = *m_owner.picture();
        g.drawImage(QRect(QPoint(0, 0), canvas->size()), pic, pic.rect());
        return;
    }
    guarded([&] {
        if (m_owner.rebuild)
            m_owner.rebuild();
    });
    // Asked for again because rebuild may have replaced the picture. If rebuild threw, whatever
    // picture the owner still has is drawn.
    if (const QImage* pic = m_owner.picture(); pic && !pic->isNull())
        g.drawImage(0, 0, *pic);
}

void wndwGlobalZones::Event_Open()
{
    wndwGlobalsZonesIsResizing = false;
    makeOffscreen();
}

void wndwGlobalZones::Event_Resizing()
{
    makeOffscreen();
}

void wndwGlobalZones::Event_Resized()
{
    wndwGlobalsZonesIsResizing = false;
    makeOffscreen();
}

bool wndwGlobalZones::Event_CancelClose(bool appQuitting)
{
    if (appQuitting)
        return false;
    if (m_owner.disclosureOpen && m_owner.disclosureOpen()) {
        if (m_owner.closeDisclosure)
            m_owner.closeDisclosure();
    }
    // Without the main window's disclosure the window hides itself.
    if (!m_owner.closeDisclosure)
        hide();
    return true;
}

void wndwGlobalZones::Event_Close() {}

void wndwGlobalZones::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt holds back resize events until the window is shown, so the canvas already exists here.
    m_canvas->setGeometry(rect());
    Event_Resizing();
    Event_Resized();
}

void wndwGlobalZones::closeEvent(QCloseEvent* event)
{
    // Starts as true so that a callback that throws keeps the window open. Quitting is tested
    // before any callback, so they cannot hold up the exit.
    bool refuse = true;
    guarded([&] { refuse = Event_CancelClose(m_quitting || App::quitting()); });
    if (refuse) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}
