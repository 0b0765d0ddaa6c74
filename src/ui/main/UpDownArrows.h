#pragma once

#include <QWidget>

class QToolButton;

// The small up/down arrow control beside a numeric field: two arrow buttons
// stacked in 13 x 22 pixels, raising Up and Down. It never takes the focus.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void up();
    void down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
