#include "model/TextFileWrite.h"

#include "model/SafeFileWrite.h"

#include <QDir>
#include <QSaveFile>

TextFileWrite WriteTextFileSafely(const QString& path, const QString& text, Host& host,
                                  const QString& failureMessage)
{
    if (text.trimmed().isEmpty())
        return TextFileWrite::NothingToWrite;
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        const QByteArray bytes = text.toUtf8();
        if (!writeFully(file, bytes))
            error = cancelSaveFile(file);
        else
            error = commitSaveFile(file);
    }
    if (error.isEmpty())
        return TextFileWrite::Written;
    host.showMessage(failureMessage, QDir::toNativeSeparators(path) + u'\n' + error);
    return TextFileWrite::Failed;
}
