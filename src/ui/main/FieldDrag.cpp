#include "ui/main/FieldDrag.h"

#include "model/FieldNumbers.h"
#include "ui/main/FormControls.h"
#include "ui/main/PanelTexts.h"

#include <QMouseEvent>

#include <limits>

qint64 readFieldInteger(const QString& text)
{
    return RechneFelderInZahlenUm(text, std::numeric_limits<qint64>::min(),
                                  std::numeric_limits<qint64>::max());
}

double readFieldDecimal(const QString& text)
{
    return RechneDoubleFelderInZahlenUm(text, -std::numeric_limits<double>::max(),
                                        std::numeric_limits<double>::max());
}

FieldDrag::FieldDrag(std::function<void()> onHoldEnded, QObject* parent)
    : QObject(parent), m_onHoldEnded(std::move(onHoldEnded))
{
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    m_steps.setInterval(kStepMs);
    connect(&m_hold, &QTimer::timeout, this, &FieldDrag::holdOver);
    connect(&m_steps, &QTimer::timeout, this, &FieldDrag::step);
}

void FieldDrag::begin(TextField* field, qint64 lowest, qint64 highest, bool decimal, int pressY)
{
    if (running())
        finish();
    m_field = field;
    m_lowest = lowest;
    m_highest = highest;
    m_decimal = decimal;
    m_holdReported = false;
    m_stepping = false;
    m_referenceY = pressY;
    m_pointerY = pressY;
    field->installEventFilter(this);
    m_hold.start();
}

bool FieldDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field.data())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* me = static_cast<QMouseEvent*>(event);
        m_pointerY = qRound(me->position().y());
        if (me->buttons() == Qt::NoButton) {
            finish(); // the release went elsewhere
            return false;
        }
        return true; // a drag, not a text selection
    }
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        m_pointerY = qRound(me->position().y());
        if (m_stepping)
            step(); // the movement up to the release counts
        finish();
        return false;
    }
    case QEvent::Hide:
    case QEvent::EnabledChange:
        finish();
        return false;
    default:
        return false;
    }
}

void FieldDrag::holdOver()
{
    if (!m_holdReported) {
        m_holdReported = true;
        if (m_onHoldEnded)
            m_onHoldEnded();
    }
    if (!running())
        return;
    m_stepping = true;
    step(); // the movement made during the hold counts here
    m_steps.start();
}

void FieldDrag::step()
{
    TextField* f = m_field;
    if (!f)
        return;
    const int y = m_pointerY;
    const double moved = static_cast<double>(m_referenceY - y) * kPerPixel;
    m_referenceY = y;
    const QString text = f->text();
    if (m_decimal) {
        const double v = readFieldDecimal(text);
        double g = v + moved;
        if (g < static_cast<double>(m_lowest))
            g = static_cast<double>(m_lowest);
        if (g > static_cast<double>(m_highest))
            g = static_cast<double>(m_highest);
        if (g != v) {
            f->showText(DoubleDefaultText(g));
            f->repaint();
        }
    } else {
        const qint64 v = readFieldInteger(text);
        // Cut toward zero at every step, as the whole number shown.
        qint64 n = TruncateToInt64(static_cast<double>(v) + moved);
        if (n < m_lowest)
            n = m_lowest;
        if (n > m_highest)
            n = m_highest;
        if (n != v) {
            f->showText(QString::number(n));
            f->repaint();
        }
    }
}

void FieldDrag::finish()
{
    m_hold.stop();
    m_steps.stop();
    m_stepping = false;
    TextField* f = m_field;
    m_field = nullptr;
    if (!m_holdReported) {
        m_holdReported = true;
        if (m_onHoldEnded)
            m_onHoldEnded();
    }
    if (f) {
        f->removeEventFilter(this);
        f->repaint();
    }
}
