#pragma once

#include <QString>
#include <QtGlobal>

// The application's version numbers, fixed when it is built.
struct AppVersion {
    qint64 MajorVersion = 0;
    qint64 MinorVersion = 0;
    qint64 BugVersion = 0;
    qint64 NonReleaseVersion = 0;
    qint64 StageCode = 3; // 0 development, 1 alpha, 2 beta, 3 final

    // The numbers of this build (the project version and its stage).
    static AppVersion shipped();
    // The version as the update check compares it, e.g. "0.7.08".
    static QString versionText();
};

inline constexpr const char* kProductName = "Zonaris";

// "Zonaris 0.7.0.8", with a stage suffix for development, alpha and beta
// builds: the main window's title and the "created by" text of written files.
QString composeAppNameAndVersion(const AppVersion& v);
