#pragma once

#include <QProgressBar>
#include <QTimer>

// A busy indicator: a progress bar without a range (0..0) drawn as a turning
// wheel of spokes, as long as it is shown. The styles' own busy bar fills
// the whole control and reads as a plain box at a wheel's size.
class ProgressWheel : public QProgressBar {
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    // The spoke drawn darkest, 0..kSpokes-1; it moves on with every turn step.
    int leadingSpoke() const { return m_lead; }
    static constexpr int kSpokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_turn;
    int m_lead = 0;
};
