#pragma once

#include "ui/main/Window1.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The main window with its dialogs answered from queues and recorded: the
// commands and the writers they call reach the user only through these.
class ScriptedWindow1 : public Window1 {
public:
    QList<int> askAnswers;          // an empty queue escapes (-1)
    QList<QStringList> openAnswers; // an empty queue cancels
    QStringList saveAnswers;        // an empty queue cancels
    // Runs while a question is open, before it is answered: another
    // program acting at a person's pace.
    std::function<void()> whileAsking;

    QStringList messages;
    QStringList messageExplanations; // one per message
    QStringList questions;
    QList<QStringList> questionButtons;
    QStringList questionExplanations; // one per question
    QStringList openTypes;    // file types of each open dialog, joined by ";"
    QStringList saveSuggestions;
    QStringList saveTypes;

    void showMessage(const QString& text, const QString& explanation = {}) override
    {
        messages << text;
        messageExplanations << explanation;
    }
    int ask(const QString& text, const QStringList& buttons, const QString& explanation = {}) override
    {
        questions << text;
        questionButtons << buttons;
        questionExplanations << explanation;
        if (whileAsking)
            whileAsking();
        return askAnswers.isEmpty() ? -1 : askAnswers.takeFirst();
    }
    QStringList chooseOpenFiles(const QString&, const QStringList& fileTypes, bool) override
    {
        openTypes << fileTypes.join(u';');
        return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
    }
    QString chooseSaveFile(const QString&, const QString& suggestedName, const QStringList& fileTypes) override
    {
        saveSuggestions << suggestedName;
        saveTypes << fileTypes.join(u';');
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    bool askedForAFile() const { return !openTypes.isEmpty() || !saveSuggestions.isEmpty(); }
};
