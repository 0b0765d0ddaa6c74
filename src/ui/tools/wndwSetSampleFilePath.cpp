/*
 * Builds a small window of fixed size that gives all zones one sample folder. The path field links
 * the buttons: "Select folder" fills it, the user may also type into it, and "Set folder" hands
 * its text to the instrument. Choosing a folder therefore changes only the field. The handlers
 * that call the instrument do so inside App::runGuarded, while "Cancel" and Escape just close the
 * window.
 */
#include "ui/tools/wndwSetSampleFilePath.h"

#include "app/App.h"
#include "model/Instrument.h"
#include "ui/tools/ToolWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton* button(QWidget* parent, const char* name, QRect rect, const char* caption, bool bold)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(rect);
    // Buttons in a QDialog are auto-default unless told otherwise and would take Enter while they
    // have the focus. With that off, Enter goes to the one button made default, "Set folder".
    b->setAutoDefault(false);
    ToolWindow::setFont(b, 12, bold);
    return b;
}

} // namespace

wndwSetSampleFilePath::wndwSetSampleFilePath(Instrument& instrument, std::function<void()> stopPreview,
                                             QWidget* parent)
    : QDialog(parent), m_ins(instrument), m_stopPreview(std::move(stopPreview))
{
    // Layout fixes the size first, so the centring works with the final one. Event_Open runs from
    // here, so a preview stops when the window is built, not when it is first shown.
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwSetSampleFilePath::Layout()
{
    setObjectName(QStringLiteral("wndwSetSampleFilePath"));
    setWindowTitle(QStringLiteral("Set global multisample file path"));
    // A document window, not a dialog frame; fixed in size all the same.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(538, 122);
}

void wndwSetSampleFilePath::CreateControls()
{
    _CreateControls0();
}

void wndwSetSampleFilePath::_CreateControls0()
{
    // The window is the parent of all controls and deletes them. Right edges meet at 518, 20
    // pixels inside the width of 538: 100 + 418 for the field, 319 + 199 and 377 + 141 for the
    // buttons.
    edtMultisampleFilePath = new QLineEdit(this);
    edtMultisampleFilePath->setObjectName(QStringLiteral("edtMultisampleFilePath"));
    edtMultisampleFilePath->setGeometry(100, 14, 418, 20);
    ToolWindow::setFont(edtMultisampleFilePath, 12);

    StaticText1 = new QLabel(QStringLiteral("New path"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 14, 68, 20);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ToolWindow::setFont(StaticText1, 12);

    PushButton1 = button(this, "PushButton1", {319, 38, 199, 22}, "Select folder", false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(20, 66, 498, 3);

    PushButton2 = button(this, "PushButton2", {377, 75, 141, 22}, "Set folder", true);
    PushButton2->setDefault(true);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });
    PushButton3 = button(this, "PushButton3", {20, 75, 56, 22}, "Cancel", true);
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });
    PushButton4 = button(this, "PushButton4", {81, 75, 127, 22}, "Show missing files", false);
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(PushButton4); });

    setTabOrder(edtMultisampleFilePath, PushButton1);
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PushButton3);
    setTabOrder(PushButton3, PushButton4);
}

void wndwSetSampleFilePath::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape with reject(). Clicking "Cancel" keeps a single way out, and the
    // return stops the base class from handling the key a second time.
    if (event->key() == Qt::Key_Escape) {
        PushButton3->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwSetSampleFilePath::PushButton1_Action(QPushButton*)
{
    App::runGuarded([this] {
        const QString folder =
            m_ins.host().chooseFolder(QStringLiteral("Select folder"), edtMultisampleFilePath->text());
        // An empty answer, or a path that is not an existing folder, leaves the field as it was.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return;
        edtMultisampleFilePath->setText(QDir::toNativeSeparators(folder));
    });
}

void wndwSetSampleFilePath::PushButton2_Action(QPushButton*)
{
    bool done = false;
    // The text goes to the instrument as typed, with no check here. done turns true only if the
    // call returns true; otherwise the window stays open with the path still in the field.
    App::runGuarded([this, &done] { done = m_ins.setSampleFolderForAllZones(edtMultisampleFilePath->text()); });
    if (done)
        close();
}

void wndwSetSampleFilePath::PushButton3_Action(QPushButton*)
{
    close();
}

void wndwSetSampleFilePath::PushButton4_Action(QPushButton*)
{
    App::runGuarded([this] {
        // Only a count of zero is reported from here; for any other result this handler adds no
        // message of its own.
        if (m_ins.CheckIfFilesExist(true) == 0)
            m_ins.host().showMessage(QStringLiteral("No missing files!"));
    });
}

void wndwSetSampleFilePath::Event_Open()
{
    // The callback may be empty, and calling an empty std::function throws std::bad_function_call.
    if (m_stopPreview)
        m_stopPreview();
    App::keepBelowMenuBar(this);
}
