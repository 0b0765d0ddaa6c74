#pragma once

#include "ScriptedHost.h"
#include "app/MainWindowPort.h"

#include <QFileInfo>
#include <QStringList>

// Records what the application and the dispatchers ask of the main window.
// Not a window: it stands for the main window's services only.
struct RecordingWindow : MainWindowPort {
    ScriptedHost dialogs;
    QStringList calls; // "Show", "sfz:<name>", "exs:<name>", "import", "load:<name>"
    QStringList handOver;
    QList<QStringList> handOverAtLoad; // the preselection each load saw

    static QString name(const QString& path) { return path.isEmpty() ? QStringLiteral("<none>") : QFileInfo(path).fileName(); }

    void Show() override { calls << QStringLiteral("Show"); }
    Host& host() override { return dialogs; }
    void OpenSFZFile(const QString& path) override { calls << QStringLiteral("sfz:") + name(path); }
    void OpenEXSFileEndian(const QString& path) override { calls << QStringLiteral("exs:") + name(path); }
    void showSampleImport() override { calls << QStringLiteral("import"); }
    void LoadActionWithFolderitem(const QString& path) override
    {
        calls << QStringLiteral("load:") + name(path);
        handOverAtLoad << handOver;
    }
    QStringList& handOverNames() override { return handOver; }
};
