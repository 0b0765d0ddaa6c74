#pragma once

// The standard controls of the main window's form: thin Qt subclasses that
// raise the events the window's handlers take (key and mouse events with the
// handler's Boolean answer, mouse enter, a list's cell click).

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

class QKeyEvent;

namespace Form {
// The key as one-character text, as the key handlers read it: the arrow keys
// are the characters 28 (left), 29 (right), 30 (up) and 31 (down), Backspace
// is 8, Delete 127, Return 13, Tab 9 and Escape 27; every other key is its text.
QString keyText(const QKeyEvent* event);
// The control font: the system font, at the given size in pixels (0: the
// system's own size), bold or plain. Sizes are those of a 72-dpi layout,
// where a point is a pixel, so they are applied as pixel sizes.
void setFont(QWidget* control, int size, bool bold = false);
} // namespace Form

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
    // A text the program puts in, shown from its start: setText leaves the
    // caret, and with it the view of a long value, at the end.
    void showText(const QString& text);
    // For a field of one line: a line break the user puts in (pasted or
    // dropped; CR LF, CR or LF) becomes one blank.
    void takeLineBreaksAsBlanks();
    // Where the last press on the field was, in the field's coordinates; set
    // before mouseDown is raised.
    QPoint lastPressPosition() const { return m_pressPosition; }
    // Whether the user is typing in the field: it has the focus, and its text
    // was changed by the user (typed, pasted, dropped) since the program last
    // set it. The program then leaves the text alone.
    bool isBeingTyped() const { return hasFocus() && isModified(); }
    // setText, but not while the user is typing in the field.
    void setTextUnlessTyped(const QString& text)
    {
        if (!isBeingTyped())
            setText(text);
    }

signals:
    // A handler sets consumed to keep the key or the click from the field.
    void keyDown(const QString& key, bool& consumed);
    void mouseDown(int x, int y, bool& consumed);
    void mouseEnter();
    // The user is done with the text: the field lost the focus (not to a
    // menu, after which the focus comes back) or Return or Enter was pressed.
    void editingDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QPoint m_pressPosition;
};

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    // The text colour (opaque RGB).
    void setTextColor(const QColor& colour);
    QColor textColor() const;

signals:
    void mouseDown(int x, int y, bool& consumed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A bevel button: a push button or, checkable, a button that holds a pressed
// state in its value. Its picture is its icon; it never takes the focus.
class BevelButton : public QToolButton {
    Q_OBJECT
public:
    explicit BevelButton(QWidget* parent = nullptr);
    bool value() const { return isChecked(); }
    void setValue(bool pressed) { setChecked(pressed); }
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
};

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);
};

// A popup menu. Its change event comes when the user picks a row and every
// time the program sets the row, also to the row it had.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);
    void setListIndex(int row);

signals:
    void change();
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_settingRow = false;
};

// A filled rectangle without a border.
class Rectangle : public QFrame {
    Q_OBJECT
public:
    explicit Rectangle(QWidget* parent = nullptr);
    void setFillColor(const QColor& colour);
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill = Qt::white;
};

// The page panel: its pages are counted from 0, the page shown is its value.
class PagePanel : public QStackedWidget {
    Q_OBJECT
public:
    explicit PagePanel(int pageCount, QWidget* parent = nullptr);
    int value() const { return currentIndex(); }
    void setValue(int page) { setCurrentIndex(page); }
    QWidget* page(int index) const { return widget(index); }

signals:
    void change();
};

// A one-column list box. A click on a row raises cellClick before the list
// selects the row; a double click raises doubleClick.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

signals:
    void cellClick(int row, int column, int x, int y, bool& consumed);
    void doubleClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A canvas: shows its backdrop picture and raises paint and mouse-down. It
// never takes the focus.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);
    // A null picture leaves the canvas empty.
    void setBackdrop(const QPixmap& picture);
    QPixmap backdrop() const { return m_backdrop; }

signals:
    void paint(QPainter& g);
    // A handler sets consumed to claim the press.
    void mouseDown(int x, int y, bool& consumed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_backdrop;
};

// A divider line: horizontal when the control is wider than high, else upright.
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A disclosure triangle: closed (value false) points right, open points down.
// Its action comes whenever its value changes, by a click or by the program.
class DisclosureTriangle : public QToolButton {
    Q_OBJECT
public:
    explicit DisclosureTriangle(QWidget* parent = nullptr);
    bool value() const { return isChecked(); }
    void setValue(bool open) { setChecked(open); }

signals:
    void action();
};
