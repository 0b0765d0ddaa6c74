#include "ui/tools/wndwViewOriginalSFZFile.h"

#include "app/App.h"
#include "ui/tools/ToolWindow.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int kWidth = 578;
constexpr int kHeight = 406;
} // namespace

wndwViewOriginalSFZFile::wndwViewOriginalSFZFile(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwViewOriginalSFZFile::Layout()
{
    setObjectName(QStringLiteral("wndwViewOriginalSFZFile"));
    setWindowTitle(QStringLiteral("View original sfz file"));
    setSizeGripEnabled(false);
    setMinimumSize(200, 300);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
}

void wndwViewOriginalSFZFile::CreateControls()
{
    _CreateControls0();
}

void wndwViewOriginalSFZFile::_CreateControls0()
{
    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setReadOnly(true);
    // The report above the file is one line a sentence: cut at the edge, it
    // would be scrolled to rather than read.
    EditField1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    EditField1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EditField1->setTabChangesFocus(true);
    ToolWindow::setFont(EditField1, 12);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    ToolWindow::setFont(PushButton1, 12);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    // Created after the text area, so it lies above the 3-pixel overlap.
    PushButton1->raise();
    EditField1->setGeometry(0, 0, kWidth, 386);
    PushButton1->setGeometry(0, 383, 200, 22);
}

void wndwViewOriginalSFZFile::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The text area follows all four edges; the button keeps the bottom left.
    EditField1->setGeometry(0, 0, width(), height() - 20);
    PushButton1->setGeometry(0, height() - 23, 200, 22);
}

void wndwViewOriginalSFZFile::keyPressEvent(QKeyEvent* event)
{
    // "OK" is the default button, not the cancel button: Escape does not close.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwViewOriginalSFZFile::showReport(const QString& fileName, const QString& text)
{
    const QString title = QStringLiteral("View original sfz file");
    setWindowTitle(fileName.isEmpty() ? title : title + QStringLiteral(" - ") + fileName);
    EditField1->setPlainText(text);
}

void wndwViewOriginalSFZFile::PushButton1_Action(QPushButton*)
{
    close();
}

void wndwViewOriginalSFZFile::Event_Open()
{
    App::keepBelowMenuBar(this);
}
