#include "ScriptedHost.h"

void ScriptedHost::showMessage(const QString& text, const QString& explanation)
{
    messages << text;
    messageExplanations << explanation;
}

int ScriptedHost::ask(const QString& text, const QStringList& buttons, const QString& explanation)
{
    questions << text;
    questionExplanations << explanation;
    questionButtons << buttons;
    return askAnswers.isEmpty() ? -1 : askAnswers.takeFirst();
}

QStringList ScriptedHost::chooseOpenFiles(const QString&, const QStringList&, bool)
{
    return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
}

QString ScriptedHost::chooseSaveFile(const QString&, const QString&, const QStringList&)
{
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QString ScriptedHost::chooseFolder(const QString&, const QString&)
{
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}
