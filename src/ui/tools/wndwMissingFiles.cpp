/*
 * Shows a list of paths in a resizable window with an OK button. The constructor leaves the list
 * empty, and showPaths fills it afterwards and may be called again with other paths. OK and the
 * close box close the window, while Escape is ignored.
 */
#include "ui/tools/wndwMissingFiles.h"

#include "app/App.h"
#include "ui/tools/ToolWindow.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int kWidth = 565;
constexpr int kHeight = 295;
} // namespace

wndwMissingFiles::wndwMissingFiles(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwMissingFiles::Layout()
{
    setObjectName(QStringLiteral("wndwMissingFiles"));
    setWindowTitle(QStringLiteral("Missing files"));
    // The starting size is also the smallest, which keeps the list at 525 x 228 or more in
    // resizeEvent.
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(1200, 900);
    resize(kWidth, kHeight);
}

void wndwMissingFiles::CreateControls()
{
    _CreateControls0();
}

void wndwMissingFiles::_CreateControls0()
{
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no horizontal bar, widening the window is what makes room for a long path.
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setDragEnabled(false);
    ToolWindow::setFont(ListBox1, 12);
    ListBox1->setGeometry(20, 19, 525, 228);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    ToolWindow::setFont(PushButton1, 12);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(476, 253, 69, 22);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });
}

void wndwMissingFiles::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The list keeps its distance to every edge; the button rides the
    // bottom-right corner.
    ListBox1->setGeometry(20, 19, width() - 40, height() - 67);
    // The offsets match the geometry in _CreateControls0 and have to change with it: at 565 x 295
    // the button lands at 476, 253 and the list measures 525 x 228.
    PushButton1->setGeometry(width() - 89, height() - 42, 69, 22);
}

void wndwMissingFiles::keyPressEvent(QKeyEvent* event)
{
    // "OK" is not the cancel button: Escape does not close the window.
    if (event->key() == Qt::Key_Escape) {
        // Return still goes on to QDialog, which presses the default button.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwMissingFiles::showPaths(const QStringList& paths)
{
    // Clearing first makes a second call replace the rows; an empty list of paths leaves an empty
    // window open.
    ListBox1->clear();
    // All rows in one insertion: the shown list would lay itself out per row.
    ListBox1->addItems(paths);
}

void wndwMissingFiles::PushButton1_Action(QPushButton*)
{
    close();
}

void wndwMissingFiles::Event_Open()
{
    App::keepBelowMenuBar(this);
}
