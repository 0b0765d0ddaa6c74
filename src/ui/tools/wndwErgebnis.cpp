/*
 * Shows a read-only, unwrapped text area that fills a resizable tool window, and tells an owner
 * when the window opens and closes. The constructor ends in Event_Open, so the opened callback
 * runs before the constructor returns. An accepted close leads through closeEvent to Event_Close.
 * Both callbacks are skipped once the guarded owner pointer has turned null.
 */
#include "ui/tools/wndwErgebnis.h"

#include "app/App.h"
#include "ui/tools/ToolWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {
constexpr int kWidth = 491;
constexpr int kHeight = 477;
} // namespace

wndwErgebnis::wndwErgebnis(QWidget* parent, QObject* owner, std::function<void()> opened,
                           std::function<void()> closed)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
      m_owner(owner), m_opened(std::move(opened)), m_closed(std::move(closed))
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwErgebnis::Layout()
{
    setObjectName(QStringLiteral("wndwErgebnis"));
    setWindowTitle(QStringLiteral("View sfz export"));
    setMinimumSize(200, 200);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
}

void wndwErgebnis::CreateControls()
{
    _CreateControls0();
}

void wndwErgebnis::_CreateControls0()
{
    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setReadOnly(true);
    EditField1->setLineWrapMode(QPlainTextEdit::NoWrap);
    EditField1->setFrameShape(QFrame::NoFrame);
    EditField1->setTabChangesFocus(true);
    ToolWindow::setFont(EditField1, 10);
    EditField1->setGeometry(1, 0, kWidth - 2, kHeight - 1);
    // While the area has the focus, key presses go to it and not to the dialog; the filter sees
    // them first.
    EditField1->installEventFilter(this);
}

void wndwErgebnis::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // One pixel free along the left, right and bottom edges.
    EditField1->setGeometry(1, 0, width() - 2, height() - 1);
}

bool wndwErgebnis::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditField1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (EditField1_KeyDown(EditField1, key->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool wndwErgebnis::EditField1_KeyDown(QPlainTextEdit*, const QString&)
{
    // Every key goes on to the read-only area, which never changes its text.
    return false;
}

void wndwErgebnis::keyPressEvent(QKeyEvent* event)
{
    // No cancel button: Escape leaves the preview open.
    if (event->key() == Qt::Key_Escape) {
        // Returning without the base class matters, since QDialog would reject the dialog on
        // Escape.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwErgebnis::Event_Open()
{
    App::keepBelowMenuBar(this);
    // This runs inside the constructor, so the callback cannot yet reach the window through a
    // pointer its creator assigns from new.
    if (m_owner && m_opened)
        m_opened();
}

void wndwErgebnis::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // A refused close leaves the window open and must not use up the single report.
    if (event->isAccepted())
        Event_Close();
}

void wndwErgebnis::Event_Close()
{
    // Reported once per window; an owner already gone is left alone.
    if (m_closeReported)
        return;
    // Set before the callback runs, so a close started from inside it is not reported again.
    m_closeReported = true;
    if (m_owner && m_closed)
        m_closed();
}
