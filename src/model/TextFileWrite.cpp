#include "model/TextFileWrite.h"

#include "fileio/Reasons.h"
#include "fileio/ReplacementFile.h"

#include <QDir>

TextFileWrite WriteTextFileSafely(const QString& path, const QString& text, Host& host,
                                  const QString& failureMessage, const fileio::MayReplace& mayReplace)
{
    if (text.trimmed().isEmpty())
        return TextFileWrite::NothingToWrite;
    QString left, notKept;
    int code = 0;
    bool declined = false;
    const fileio::MayReplace asked = !mayReplace ? fileio::MayReplace() : [&](int fd) {
        declined = !mayReplace(fd);
        return !declined;
    };
    const QString error = fileio::replaceFileWith(path, text.toUtf8(), &left, &code, &notKept, asked);
    if (declined)
        return TextFileWrite::Kept;
    if (error.isEmpty()) {
        ReportLeftBehind(host, path, left);
        ReportNotKept(host, path, notKept);
        return TextFileWrite::Written;
    }
    // Written, but the path no longer holds just this write: not saved as it
    // stands, and not a failure of the write either.
    if (fileio::isAfterSave(code)) {
        ReportChangedRightAfter(host, path, code, left);
        ReportNotKept(host, path, notKept);
        return TextFileWrite::ChangedRightAfter;
    }
    host.showMessage(failureMessage, QDir::toNativeSeparators(path) + u'\n' + error);
    return TextFileWrite::Failed;
}

namespace {

// The path, and below it what fileio names as a sentence.
QString pathAndLeftBehind(const QString& path, const QString& leftBehind)
{
    QString text = QDir::toNativeSeparators(path);
    if (!leftBehind.isEmpty()) {
        QString what = leftBehind;
        what[0] = what[0].toUpper();
        text += u'\n' + what + u'.';
    }
    return text;
}

} // namespace

void ReportLeftBehind(Host& host, const QString& path, const QString& leftBehind)
{
    if (leftBehind.isEmpty())
        return;
    host.showMessage(QStringLiteral("The file was written, but a file was left beside it."),
                     pathAndLeftBehind(path, leftBehind));
}

void ReportChangedRightAfter(Host& host, const QString& path, int code, const QString& leftBehind)
{
    host.showMessage(code == fileio::kChangedAfterSave
                         ? QStringLiteral("The file was written, but another program changed it right after.")
                     : code == fileio::kChangedInSavedText
                         ? QStringLiteral("The file was written, but another program wrote into it while it was "
                                          "saved, over part of the new text, which holds what that program wrote.")
                     : code == fileio::kChangedDuringSave
                         ? QStringLiteral("The file was written, but another program wrote into it while it was "
                                          "saved: what that program wrote may be lost.")
                         : QStringLiteral("The file was written, but another program removed it or put another "
                                          "file at its path right after."),
                     pathAndLeftBehind(path, leftBehind));
}

void ReportNotKept(Host& host, const QString& path, const QString& notKept)
{
    if (!notKept.isEmpty())
        host.showMessage(QStringLiteral("The file was written, but not everything of the old file was kept."),
                         QDir::toNativeSeparators(path) + u'\n' + notKept);
}
