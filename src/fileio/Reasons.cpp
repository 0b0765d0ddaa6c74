#include "fileio/Reasons.h"

namespace fileio {

QString reasonText(int error)
{
    switch (error) {
    case kNotARegularFile:
        return QStringLiteral("It is not a regular file.");
    case kLinkNotFollowed:
        return QStringLiteral("It is another user's link in a folder that everyone may write, "
                              "which the system does not follow.");
    case kChangedMeanwhile:
        return QStringLiteral("Another program changed the file meanwhile.");
    case kReplacedMeanwhile:
        return QStringLiteral("Another program replaced the file meanwhile.");
    case kMadeMeanwhile:
        return QStringLiteral("Another program put a file at its path meanwhile.");
    case kNewFileChanged:
        return QStringLiteral("Another program wrote into the new file before it took the old one's place.");
    case kNewFileReplaced:
        return QStringLiteral("Another program removed the new file, or put another at its name, before it took the "
                              "old one's place.");
    case kNoSafeOpen:
        return QStringLiteral("It is not opened, since /proc is not mounted: without it, a pipe or device "
                              "put at its name meanwhile could be opened in its place.");
    case kFolderNotWritable:
        return QStringLiteral("Its folder does not let this user make a file in it.");
    case kOwnerAloneReplaces:
        return QStringLiteral("In its folder, which everyone may write, only a file's owner may replace it. Save As "
                              "can save it elsewhere.");
    case kChangedAfterSave:
        return QStringLiteral("Another program changed the file right after it was saved.");
    case kWriteInPlace:
        return QStringLiteral("A new file could not keep what the old one has.");
    case kLockedByAnother:
        return QStringLiteral("Another program holds a lock on the file.");
    case kLeasedByAnother:
        return QStringLiteral("Another program holds a lease on the file, which keeps other programs from opening it "
                              "meanwhile.");
    case kReplacedAfterSave:
        return QStringLiteral("Another program removed the file or put another at its path right after it was saved.");
    case kChangedInSavedText:
        return QStringLiteral("Another program wrote into the file while it was saved, over part of the saved text: "
                              "the file holds the saved text with what that program wrote.");
    case kChangedDuringSave:
        return QStringLiteral("Another program wrote into the file while it was saved; the file holds the saved text, "
                              "so what that program wrote may be lost.");
    }
    return qt_error_string(error);
}

QString reasonClause(int error)
{
    if (error >= 0)
        return qt_error_string(error);
    QString clause = reasonText(error);
    clause[0] = clause[0].toLower();
    clause.chop(1); // the full stop
    return clause;
}

} // namespace fileio
