/*
 * Turns raw Qt events into the signals the form's handlers take, and sets up the controls' look
 * and focus. A press or key goes out first as a signal with a bool passed by reference; its value
 * is read right after the emit, and the Qt base class gets the event only if no handler consumed
 * it. Handlers must therefore be connected directly, since a queued one would answer too late.
 * Changes of state, such as a new page or an opened triangle, are signalled once the control
 * already has its new state.
 */
#include "ui/main/FormControls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Form {

// Goes by key code, because arrow keys carry no text and both Enter keys must read alike. A key
// without text, such as Shift alone, gives an empty string.
QString keyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(13));
    case Qt::Key_Tab: return QString(QChar(9));
    case Qt::Key_Escape: return QString(QChar(27));
    default: return event->text();
    }
}

// Changes a copy of the control's present font, so the family stays. Bold is written either way:
// the default false also clears a bold set before.
void setFont(QWidget* control, int size, bool bold)
{
    QFont font = control->font();
    if (size > 0)
        font.setPixelSize(size);
    font.setBold(bold);
    control->setFont(font);
}

} // namespace Form

// ---- TextField ----

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TextField::showText(const QString& text)
{
    // setText also resets the modified flag, so isBeingTyped() is false until the next user edit.
    setText(text);
    setCursorPosition(0);
}

void TextField::takeLineBreaksAsBlanks()
{
    const auto oneLine = [](QString text) {
        // The pair goes first, or the two single replacements would turn it into two blanks.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
        return text;
    };
    // textEdited comes for user edits but not for setText, so the setText below does not start
    // this again.
    connect(this, &QLineEdit::textEdited, this, [this, oneLine](const QString& text) {
        if (!text.contains(u'\n') && !text.contains(u'\r'))
            return;
        // Taken before setText moves the caret, and measured on the converted prefix: in "ab", CR
        // LF, "cd" with the caret at 6, the prefix shrinks to 5 characters, and so does the caret.
        const qsizetype caret = oneLine(text.left(cursorPosition())).size();
        setText(oneLine(text));
        setModified(true); // still the user's text
        setCursorPosition(int(caret));
    });
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    bool consumed = false;
    emit keyDown(Form::keyText(event), consumed);
    if (consumed) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Comes after the line edit has handled the key. Leaving the field later raises editingDone
    // again, so handlers can meet the same text twice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit editingDone();
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit editingDone();
}

void TextField::mousePressEvent(QMouseEvent* event)
{
    bool consumed = false;
    const QPoint p = event->position().toPoint();
    m_pressPosition = p;
    emit mouseDown(p.x(), p.y(), consumed);
    if (consumed)
        event->accept();
    else
        QLineEdit::mousePressEvent(event);
}

void TextField::enterEvent(QEnterEvent* event)
{
    emit mouseEnter();
    QLineEdit::enterEvent(event);
}

// ---- Label ----

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(Qt::black);
}

void Label::setTextColor(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

QColor Label::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    bool consumed = false;
    const QPoint p = event->position().toPoint();
    emit mouseDown(p.x(), p.y(), consumed);
    if (!consumed)
        QLabel::mousePressEvent(event);
}

// ---- BevelButton ----

BevelButton::BevelButton(QWidget* parent) : QToolButton(parent)
{
    // A click leaves the focus where it was, so a TextField being edited raises no editingDone
    // because of it.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    Form::setFont(this, 12);
}

// ---- CheckBox, RadioButton ----

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    Form::setFont(this, 12);
}

RadioButton::RadioButton(QWidget* parent) : QRadioButton(parent)
{
    Form::setFont(this, 12);
}

// ---- PopupMenu ----

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent)
{
    Form::setFont(this, 12);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_settingRow)
            emit change();
    });
}

void PopupMenu::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    emit gotFocus();
}

// Qt signals only a real change of index, so the relay is silenced and change raised here: going
// from row 2 to 5 raises it once, not twice, and from 2 to 2 still once. The flag drops before the
// emit, so a row set inside a handler is signalled as usual.
void PopupMenu::setListIndex(int row)
{
    m_settingRow = true;
    setCurrentIndex(row);
    m_settingRow = false;
    emit change();
}

// ---- Rectangle ----

Rectangle::Rectangle(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void Rectangle::setFillColor(const QColor& colour)
{
    m_fill = colour;
    update();
}

void Rectangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_fill);
}

// ---- PagePanel ----

PagePanel::PagePanel(int pageCount, QWidget* parent) : QStackedWidget(parent)
{
    for (int i = 0; i < pageCount; ++i) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("page%1").arg(i));
        addWidget(page);
    }
    // Connected after the pages are in, as adding the first one already moves the current index
    // from -1 to 0.
    connect(this, &QStackedWidget::currentChanged, this, [this] { emit change(); });
}

// ---- ListBox ----

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    Form::setFont(this, 12);
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int row = indexAt(p).row();
    bool consumed = false;
    // Only a click on an existing row is a cell click.
    if (row >= 0)
        emit cellClick(row, 0, p.x(), p.y(), consumed);
    if (!consumed)
        QListWidget::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    emit doubleClick();
}

// ---- Canvas ----

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const QPixmap& picture)
{
    m_backdrop = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (!m_backdrop.isNull())
        g.drawPixmap(0, 0, m_backdrop);
    // The painter lives only until this function returns; handlers draw during the signal, on top
    // of the backdrop.
    emit paint(g);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    bool consumed = false;
    const QPoint p = event->position().toPoint();
    emit mouseDown(p.x(), p.y(), consumed);
    if (consumed)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

// ---- Separator ----

Separator::Separator(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
}

void Separator::resizeEvent(QResizeEvent* event)
{
    // 200 by 2 gives a horizontal line, 2 by 200 an upright one; a square counts as horizontal.
    setFrameShape(width() >= height() ? QFrame::HLine : QFrame::VLine);
    QFrame::resizeEvent(event);
}

// ---- DisclosureTriangle ----

DisclosureTriangle::DisclosureTriangle(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setArrowType(Qt::RightArrow);
    connect(this, &QToolButton::toggled, this, [this](bool open) {
        // The arrow turns before action goes out. Setting the value it already has toggles nothing
        // and raises nothing.
        setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        emit action();
    });
}
