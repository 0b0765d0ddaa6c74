#include "model/TextFileWrite.h"

#include "fileio/ReplacementFile.h"

#include <QDir>

TextFileWrite WriteTextFileSafely(const QString& path, const QString& text, Host& host,
                                  const QString& failureMessage)
{
    if (text.trimmed().isEmpty())
        return TextFileWrite::NothingToWrite;
    const QString error = fileio::replaceFileWith(path, text.toUtf8());
    if (error.isEmpty())
        return TextFileWrite::Written;
    host.showMessage(failureMessage, QDir::toNativeSeparators(path) + u'\n' + error);
    return TextFileWrite::Failed;
}
