#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <functional>

class TextField;

// A vertical mouse drag on a numeric field, driven by the field's own mouse
// events: the press starts it, moves are recorded, the release ends it. After
// a short hold the value steps at a steady pace by a quarter per pixel moved
// up since the previous step (a whole-number field by the whole steps of the
// travel not yet counted); a click released within the hold changes nothing. The field's text is the only value the drag keeps.
class FieldDrag : public QObject {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 200;  // press held this long before stepping
    static constexpr int kStepMs = 41;   // one step at most this often
    static constexpr double kPerPixel = 0.25;

    // onHoldEnded runs once per drag, when the hold is over or the press
    // released, whichever comes first.
    explicit FieldDrag(std::function<void()> onHoldEnded, QObject* parent = nullptr);

    // Starts a drag on field from the press at pressY (field coordinates); a
    // drag still running on another field ends first. Only the field's own
    // events are read: the field keeps the pointer while the button is held,
    // and no global pointer position is needed.
    void begin(TextField* field, qint64 lowest, qint64 highest, bool decimal, int pressY);
    bool running() const { return !m_field.isNull(); }
    TextField* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void holdOver();
    void step();
    void finish();

    std::function<void()> m_onHoldEnded;
    QPointer<TextField> m_field;
    qint64 m_lowest = 0;
    qint64 m_highest = 0;
    bool m_decimal = false;
    bool m_holdReported = false;
    bool m_stepping = false;
    int m_referenceY = 0;
    int m_pointerY = 0;
    QTimer m_hold;
    QTimer m_steps;
};
