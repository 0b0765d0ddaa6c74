#include "app/DialogHost.h"

#include "app/FileTypes.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

DialogHost::DialogHost(QWidget* parent)
    : m_parent(parent)
{
}

void DialogHost::showMessage(const QString& text, const QString& explanation)
{
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QString());
    box.setText(text);
    box.setInformativeText(explanation);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

int DialogHost::ask(const QString& text, const QStringList& buttons, const QString& explanation)
{
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QString());
    box.setText(text);
    box.setInformativeText(explanation);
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
    QStringList files;
    if (multiple) {
        files = QFileDialog::getOpenFileNames(m_parent, title, lastFolder(), filter);
    } else {
        const QString file = QFileDialog::getOpenFileName(m_parent, title, lastFolder(), filter);
        if (!file.isEmpty())
            files << file;
    }
    rememberFolderOf(files);
    return files;
}

QString DialogHost::chooseSaveFile(const QString& title, const QString& suggestedName, const QStringList& fileTypes)
{
    QFileDialog dialog(m_parent, title, lastFolder(), FileTypes::dialogFilter(fileTypes));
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
    return QFileDialog::getExistingDirectory(m_parent, title, startFolder);
}
