#include "app/DialogHost.h"

#include "app/FileTypes.h"
#include "app/ShownText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

DialogHost::DialogHost(QWidget* parent)
    : m_parent(parent)
{
}

namespace {

// The window a box or file dialog belongs to: the active window when it is
// one of the main window's own (a tool window whose button asked), else the
// main window. A tool window gets the front and the focus back once the box
// has closed: left to the window manager, the main window takes both.
class DialogOwner {
public:
    explicit DialogOwner(QWidget* mainWindow) : m_window(mainWindow)
    {
        QWidget* active = mainWindow ? QApplication::activeWindow() : nullptr;
        for (QWidget* w = active; w; w = w->parentWidget())
            if (w == mainWindow) {
                m_window = active;
                break;
            }
        if (m_window != mainWindow)
            m_toolWindow = m_window;
    }
    ~DialogOwner()
    {
        if (m_toolWindow && m_toolWindow->isVisible()) {
            m_toolWindow->raise();
            m_toolWindow->activateWindow();
        }
    }
    DialogOwner(const DialogOwner&) = delete;
    DialogOwner& operator=(const DialogOwner&) = delete;

    QWidget* window() const { return m_window; }

private:
    QWidget* m_window;
    QPointer<QWidget> m_toolWindow;
};

// Sets the box's text and explanation, each shortened where it is long so
// that the box fits on the screen. Whatever is left out, the box's details
// hold the whole text and explanation, which scroll and can be selected and
// copied.
void setTexts(QMessageBox& box, const QString& text, const QString& explanation)
{
    const ShownText main = shownText(text, true);
    const ShownText more = shownText(explanation, false);
    box.setText(main.text);
    box.setInformativeText(more.text);
    if (!main.cut && !more.cut)
        return;
    QStringList details{text};
    if (!explanation.isEmpty())
        details << explanation;
    box.setDetailedText(details.join(QStringLiteral("\n\n")));
}

} // namespace

void DialogHost::showMessage(const QString& text, const QString& explanation)
{
    const DialogOwner owner(m_parent);
    QMessageBox box(owner.window());
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QString());
    setTexts(box, text, explanation);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

int DialogHost::ask(const QString& text, const QStringList& buttons, const QString& explanation)
{
    const DialogOwner owner(m_parent);
    QMessageBox box(owner.window());
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QString());
    setTexts(box, text, explanation);
    QList<QPushButton*> pressed;
    for (const QString& caption : buttons)
        pressed << box.addButton(caption, QMessageBox::ActionRole);
    // Escape and the close button press this hidden one: the cancelling answer.
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->hide();
    box.setEscapeButton(cancel);
    if (!pressed.isEmpty())
        box.setDefaultButton(pressed.first());
    box.exec();
    return int(pressed.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

namespace {

// The folder of the last file chosen in any file dialog of this run: the
// next dialog opens there, as users of a desktop editor expect, and not in
// the folder the program was started from.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

void rememberFolderOf(const QStringList& files)
{
    if (!files.isEmpty())
        lastFolder() = QFileInfo(files.first()).absolutePath();
}

} // namespace

QStringList DialogHost::chooseOpenFiles(const QString& title, const QStringList& fileTypes, bool multiple)
{
    const QString filter = FileTypes::dialogFilter(fileTypes);
    const DialogOwner owner(m_parent);
    QStringList files;
    if (multiple) {
        files = QFileDialog::getOpenFileNames(owner.window(), title, lastFolder(), filter);
    } else {
        const QString file = QFileDialog::getOpenFileName(owner.window(), title, lastFolder(), filter);
        if (!file.isEmpty())
            files << file;
    }
    rememberFolderOf(files);
    return files;
}

QString DialogHost::chooseSaveFile(const QString& title, const QString& suggestedName, const QStringList& fileTypes)
{
    const DialogOwner owner(m_parent);
    QFileDialog dialog(owner.window(), title, lastFolder(), FileTypes::dialogFilter(fileTypes));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(FileTypes::defaultSuffix(fileTypes));
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    rememberFolderOf(dialog.selectedFiles());
    return dialog.selectedFiles().first();
}

QString DialogHost::chooseFolder(const QString& title, const QString& startFolder)
{
    const DialogOwner owner(m_parent);
    return QFileDialog::getExistingDirectory(owner.window(), title, startFolder);
}
