#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

// The canvas of the overview window: raises its mouse-down and paint events
// for the window to handle; takes no focus.
class GlobalZonesCanvas : public QWidget {
    Q_OBJECT
public:
    explicit GlobalZonesCanvas(QWidget* parent = nullptr);

signals:
    void mouseDown(int x, int y, bool& consumed);
    void paint(QPainter& painter);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The floating window "All zones / all groups - Navigator": every zone of
// every group as stacked bars on one canvas that fills the window. The main
// window draws the picture; this window keeps the bitmap that sizes it, shows
// it and passes clicks on. A close request only hides it.
class wndwGlobalZones : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the main window; each may stay empty.
    struct Owner {
        // The current overview picture; nullptr while none was built.
        std::function<const QImage*()> picture;
        // Rebuilds the overview picture from the model at offscreenCanvas2's size.
        std::function<void()> rebuild;
        // A click at a point of the picture.
        std::function<void(int x, int y)> selectAt;
        // Whether the main window's disclosure is open, and closing it (which
        // hides this window and turns the setting off).
        std::function<bool()> disclosureOpen;
        std::function<void()> closeDisclosure;
    };

    explicit wndwGlobalZones(Owner owner, QWidget* parent = nullptr);

    GlobalZonesCanvas* Canvas2() const { return m_canvas; }

    // A bitmap of the canvas's size: the size of the overview picture.
    QImage offscreenCanvas2;
    bool wndwGlobalsZonesIsResizing = false;

    // Set by the application while it quits: a close then goes through.
    void setApplicationQuitting(bool quitting) { m_quitting = quitting; }

    // Lets the canvas and its bitmap follow a size the program gave the
    // window while it is hidden (Qt sends the resize only when shown).
    void followSize();

    // ---- handlers ----
    bool Canvas2_MouseDown(GlobalZonesCanvas* canvas, int x, int y);
    void Canvas2_Paint(GlobalZonesCanvas* canvas, QPainter& g);
    void Event_Open();
    void Event_Resizing();
    void Event_Resized();
    // True refuses the close.
    bool Event_CancelClose(bool appQuitting);
    void Event_Close();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void makeOffscreen();

    Owner m_owner;
    GlobalZonesCanvas* m_canvas = nullptr;
    bool m_quitting = false;
};
