#include "ui/main/FieldDrag.h"

#include "ui/main/FieldSteps.h"
#include "ui/main/FormControls.h"
#include "ui/main/PanelTexts.h"

#include <QMouseEvent>

#include <cmath>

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
    const QString text = f->text();
    if (m_decimal) {
        m_referenceY = y;
        const double v = readFieldDecimal(text);
        const double g = stepFieldDecimal(v, moved, static_cast<double>(m_lowest), static_cast<double>(m_highest));
        if (g != v) {
            f->showText(DoubleDefaultText(g));
            f->repaint();
        }
    } else {
        // A whole number moves by the whole steps of the travel; the pixels
        // short of a step wait for the next one, so a slow drag counts up as
        // it counts down.
        const double whole = std::trunc(moved);
        if (whole == 0)
            return;
        const qint64 v = readFieldInteger(text);
        const qint64 n = stepFieldInteger(v, whole, m_lowest, m_highest);
        if (static_cast<double>(n - v) == whole)
            m_referenceY -= static_cast<int>(whole / kPerPixel);
        else
            m_referenceY = y; // held at a bound: the travel beyond it is dropped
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
