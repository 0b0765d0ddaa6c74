#include "app/DialogHost.h"

#include "app/FileTypes.h"
#include "app/ShownText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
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

// Names and pictures a listed entry by its name alone. The stock provider
// reads the first bytes of every file a dialog lists, on the window's
// thread: slow in a folder of thousands of samples, and a file whose read
// blocks (the kernel's log under /proc) hangs the editor for good.
class NameOnlyIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        const QIcon themed = QIcon::fromTheme(byName(info).iconName());
        return themed.isNull() ? icon(File) : themed;
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile() || info.isRoot())
            return QFileIconProvider::type(info);
        const QMimeType kind = byName(info);
        return kind.comment().isEmpty() ? kind.name() : kind.comment();
    }

private:
    QMimeType byName(const QFileInfo& info) const
    {
        return m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
    QMimeDatabase m_types;
};

// A file dialog whose list is named by NameOnlyIcons, set before the first
// listing reaches the window; the names outlive the dialog.
struct FileDialog {
    NameOnlyIcons icons;
    QFileDialog dialog;
    FileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter = {})
        : dialog(parent, title, folder, filter)
    {
        dialog.setIconProvider(&icons);
    }
    // The files chosen, none when the dialog was cancelled.
    QStringList chosen() { return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList(); }
};

} // namespace

QStringList DialogHost::chooseOpenFiles(const QString& title, const QStringList& fileTypes, bool multiple)
{
    const DialogOwner owner(m_parent);
    FileDialog d(owner.window(), title, lastFolder(), FileTypes::dialogFilter(fileTypes));
    d.dialog.setAcceptMode(QFileDialog::AcceptOpen);
    d.dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList files = d.chosen();
    if (!multiple)
        files = files.mid(0, 1);
    rememberFolderOf(files);
    return files;
}

QString DialogHost::chooseSaveFile(const QString& title, const QString& suggestedName, const QStringList& fileTypes)
{
    const DialogOwner owner(m_parent);
    FileDialog d(owner.window(), title, lastFolder(), FileTypes::dialogFilter(fileTypes));
    d.dialog.setAcceptMode(QFileDialog::AcceptSave);
    d.dialog.setFileMode(QFileDialog::AnyFile);
    d.dialog.setDefaultSuffix(FileTypes::defaultSuffix(fileTypes));
    if (!suggestedName.isEmpty())
        d.dialog.selectFile(suggestedName);
    const QStringList files = d.chosen();
    if (files.isEmpty())
        return {};
    rememberFolderOf(files);
    return files.first();
}

QString DialogHost::chooseFolder(const QString& title, const QString& startFolder)
{
    const DialogOwner owner(m_parent);
    FileDialog d(owner.window(), title, startFolder);
    d.dialog.setFileMode(QFileDialog::Directory);
    d.dialog.setOption(QFileDialog::ShowDirsOnly);
    return d.chosen().value(0);
}
