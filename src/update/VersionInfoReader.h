#pragma once

#include <QString>

// What the plain version-info text says about one product. The text is a
// run of records, each introduced by "$APP$:" and beginning with the product
// name; its fields are a key, one separator character and a value ended by
// "$": "$APP$:Zonaris$VERMAC$:0.7.09$URLINFO$:https://...$INFOMAC$:...$URLMAC$:...$".
struct VersionInfo {
    // The text held at least one record of the product.
    bool boolWarDasEineGueltigeDatei = false;
    // A version newer than the running one was found; then the four texts
    // below describe the newest one (the notes every newer one).
    bool newer = false;
    QString strInternalNewAppVersion;
    QString strInternalNewReleaseNotes;
    QString strinternalNewDownloadURL;
    // The product's page: the newest newer record's, or without a newer one
    // the first that a record of the product names.
    QString strInternalNewWebsiteForProgram;
};

namespace VersionInfoReader {

inline constexpr const char* kRecordMarker = "$APP$:";
inline constexpr const char* kNoNotes = "Various minor fixes and improvements";

// Reads the records of appName (letter case ignored; a record whose product
// name merely begins with it is another product's) and compares their
// versions with appVersion.
VersionInfo read(const QString& plainText, const QString& appName, const QString& appVersion);

// The value behind key in a record: line breaks written in the file dropped,
// "#+#" made a line break, trimmed; empty when the key or its closing "$"
// is missing.
QString strHoleWertAusString(const QString& key, const QString& record);

} // namespace VersionInfoReader
