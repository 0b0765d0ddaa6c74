#include "model/Host.h"

void Host::showMessage(const QString&, const QString&) {}

int Host::ask(const QString&, const QStringList&, const QString&)
{
    return -1;
}

QStringList Host::chooseOpenFiles(const QString&, const QStringList&, bool)
{
    return {};
}

QString Host::chooseSaveFile(const QString&, const QString&, const QStringList&)
{
    return {};
}

QString Host::chooseFolder(const QString&, const QString&)
{
    return {};
}

QString Host::strAppNameAndVersion() const
{
    return QStringLiteral("Zonaris");
}
