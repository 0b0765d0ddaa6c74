#include "ui/main/ZoneMapCanvas.h"

#include "ui/main/FormControls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

ZoneMapCanvas::ZoneMapCanvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void ZoneMapCanvas::mousePressEvent(QMouseEvent* event)
{
    bool consumed = false;
    const QPoint p = event->position().toPoint();
    emit mouseDown(p.x(), p.y(), consumed);
    event->accept();
}

void ZoneMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit mouseUp(p.x(), p.y());
}

void ZoneMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton)
        emit mouseDrag(p.x(), p.y());
    else
        emit mouseMove(p.x(), p.y());
}

void ZoneMapCanvas::leaveEvent(QEvent*)
{
    emit mouseExit();
}

void ZoneMapCanvas::keyPressEvent(QKeyEvent* event)
{
    bool consumed = false;
    emit keyDown(Form::keyText(event), consumed);
    if (!consumed)
        QWidget::keyPressEvent(event);
}

void ZoneMapCanvas::focusOutEvent(QFocusEvent* event)
{
    emit lostFocus();
    QWidget::focusOutEvent(event);
}

void ZoneMapCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ZoneMapCanvas::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit dropObject(paths, static_cast<int>(event->dropAction()));
}

void ZoneMapCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    emit paint(painter);
}
