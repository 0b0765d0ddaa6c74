#pragma once

#include <QStringList>
#include <QWidget>

// The zone map's canvas: a plain widget that raises its mouse, key, drop and
// paint events for the main window to handle. What it shows is drawn by the
// paint handler.
class ZoneMapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ZoneMapCanvas(QWidget* parent = nullptr);

signals:
    void mouseDown(int x, int y, bool& consumed);
    void mouseUp(int x, int y);
    void mouseMove(int x, int y);
    void mouseDrag(int x, int y);
    void mouseExit();
    void keyDown(const QString& key, bool& consumed);
    void lostFocus();
    // Local paths of the files and folders dropped, in the order given.
    void dropObject(const QStringList& paths, int action);
    void paint(QPainter& painter);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
