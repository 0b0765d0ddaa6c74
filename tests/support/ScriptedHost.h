#pragma once

#include "model/Host.h"

#include <QList>
#include <QString>
#include <QStringList>

// A Host for tests: answers come from queues set up by the test, and every
// call is recorded so that the test can check what the user was shown.
class ScriptedHost : public Host {
public:
    // ---- scripted answers (taken front first; an empty queue cancels) ----
    QList<int> askAnswers;
    QList<QStringList> openAnswers;
    QStringList saveAnswers;
    QStringList folderAnswers;

    // ---- record ----
    QStringList messages;  // texts of showMessage
    QStringList questions; // texts of ask
    QList<QStringList> questionButtons;
    QStringList titles;
    QList<QStringList> missingFilesShown;
    int groupRebuilds = 0;
    int zoneImageRefreshes = 0;
    int fieldCommits = 0;
    int zoneListRefills = 0;
    int instrumentTextChanges = 0;
    QList<bool> timerStates;
    QList<bool> changeSampleStates;
    int sampleFileChanges = 0;
    QStringList originalSfzShown;
    struct ImportWindowOpening {
        QString folder;
        bool importToNewGroup;
    };
    QList<ImportWindowOpening> importWindowOpenings;
    int newGroupDialogOpenings = 0;
    int deleteGroupDialogOpenings = 0;
    QString nameAndVersion = QStringLiteral("Zonaris 1.0");
    QStringList messageExplanations;  // explanations of showMessage, one per message
    QStringList questionExplanations; // explanations of ask, one per question

    void showMessage(const QString& text, const QString& explanation = {}) override;
    int ask(const QString& text, const QStringList& buttons, const QString& explanation = {}) override;
    QStringList chooseOpenFiles(const QString& title, const QStringList& fileTypes, bool multiple) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QStringList& fileTypes) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;

    void CheckGroupsUndPasseFelderAn() override { ++groupRebuilds; }
    void RefreshZoneImage() override { ++zoneImageRefreshes; }
    void UpdateAllFelder() override { ++fieldCommits; }
    void refillZoneList() override { ++zoneListRefills; }
    void setWindowTitle(const QString& title) override { titles << title; }
    QString strAppNameAndVersion() const override { return nameAndVersion; }
    void setTimerEnabled(bool enabled) override { timerStates << enabled; }
    void instrumentTextsChanged() override { ++instrumentTextChanges; }
    void showMissingFiles(const QStringList& paths) override { missingFilesShown << paths; }
    void setChangeSampleEnabled(bool enabled) override { changeSampleStates << enabled; }
    void sampleFilesChanged() override { ++sampleFileChanges; }
    void showOriginalSfz(const QString& text) override { originalSfzShown << text; }
    void openSampleImportWindow(const QString& folder, bool importToNewGroup) override
    {
        importWindowOpenings.append({folder, importToNewGroup});
    }
    void openNewGroupDialog() override { ++newGroupDialogOpenings; }
    void openDeleteGroupDialog() override { ++deleteGroupDialogOpenings; }
};
