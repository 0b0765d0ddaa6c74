/*
 * Draws a busy wheel whose timer moves the leading spoke on and asks for a repaint. The timer runs
 * only between the show and hide events, so a hidden wheel costs no wake-ups.
 */
#include "update/ProgressWheel.h"

#include <QPainter>

#include <algorithm>

ProgressWheel::ProgressWheel(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 0);
    setTextVisible(false);
    // One turn a second.
    m_turn.setInterval(1000 / kSpokes);
    // 1000 / 12 gives 83 ms a step, so a turn takes 996 ms.
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_lead = (m_lead + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(width(), height()) * 0.3;
    if (radius < 2)
        return;
    p.translate(QRectF(rect()).center());
    QColor ink = palette().color(QPalette::WindowText);
    QPen pen(ink, std::max<qreal>(1.5, radius / 4), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke darkest, those behind it fading.
        const int behind = (m_lead - i + kSpokes) % kSpokes;
        // The alpha runs from 1.0 at the lead to 0.2 at 11 behind. With the lead at 0, spoke 3 is
        // 9 behind and gets about 0.35.
        ink.setAlphaF(1.0 - 0.8 * behind / (kSpokes - 1));
        pen.setColor(ink);
        p.setPen(pen);
        p.save();
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius));
        p.restore();
    }
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QProgressBar::showEvent(event);
    m_turn.start();
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    m_turn.stop();
    QProgressBar::hideEvent(event);
}
