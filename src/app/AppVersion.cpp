#include "app/AppVersion.h"

AppVersion AppVersion::shipped()
{
    AppVersion v;
    v.MajorVersion = ZONARIS_VERSION_MAJOR;
    v.MinorVersion = ZONARIS_VERSION_MINOR;
    v.BugVersion = ZONARIS_VERSION_BUG + 0;
    v.NonReleaseVersion = ZONARIS_VERSION_NONRELEASE + 0;
    v.StageCode = ZONARIS_STAGE_CODE;
    return v;
}

QString AppVersion::versionText()
{
    return QStringLiteral(ZONARIS_VERSION_TEXT);
}

QString composeAppNameAndVersion(const AppVersion& v)
{
    QString text = QLatin1String(kProductName) + QLatin1Char(' ') + QString::number(v.MajorVersion)
        + QLatin1Char('.') + QString::number(v.MinorVersion);
    if (v.BugVersion > 0)
        text += QLatin1Char('.') + QString::number(v.BugVersion);
    if (v.NonReleaseVersion > 0) {
        if (v.BugVersion == 0)
            text += QLatin1Char('.') + QString::number(v.BugVersion);
        text += QLatin1Char('.') + QString::number(v.NonReleaseVersion);
    }
    const char* stage = nullptr;
    switch (v.StageCode) {
    case 0: stage = " - Development v"; break;
    case 1: stage = " - Alpha v"; break;
    case 2: stage = " - Beta v"; break;
    default: break;
    }
    if (stage)
        text += QLatin1String(stage) + QString::number(v.NonReleaseVersion) + QLatin1String(" (Linux)");
    return text;
}
