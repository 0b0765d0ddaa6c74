#pragma once

#include "model/Host.h"

class QWidget;

// The user-facing half of Host with real Qt dialogs: message boxes with the
// callers' button captions and the file dialogs, filtered by file type.
// The main window derives from it and adds the display half.
class DialogHost : public Host {
public:
    explicit DialogHost(QWidget* parent = nullptr);

    void showMessage(const QString& text, const QString& explanation = {}) override;
    // The first button is the default; Escape and closing the box give -1,
    // so a destructive choice goes ahead only on its own button.
    int ask(const QString& text, const QStringList& buttons, const QString& explanation = {}) override;
    QStringList chooseOpenFiles(const QString& title, const QStringList& fileTypes, bool multiple) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QStringList& fileTypes) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;

protected:
    void setDialogParent(QWidget* parent) { m_parent = parent; }
    QWidget* dialogParent() const { return m_parent; }

private:
    QWidget* m_parent;
};
