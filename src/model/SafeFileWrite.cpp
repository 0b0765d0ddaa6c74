#include "model/SafeFileWrite.h"

#include <QSaveFile>

namespace {

std::function<QString(const QString&)>& flushFailure()
{
    static std::function<QString(const QString&)> failure;
    return failure;
}

// The reason, as Qt's own text for a failure can be empty.
QString reasonOf(const QFileDevice& file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

} // namespace

bool writeFully(QIODevice& out, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString cancelSaveFile(QSaveFile& file)
{
    const QString reason = reasonOf(file);
    file.cancelWriting();
    file.commit(); // discards the temporary file now rather than at destruction
    return reason;
}

QString flushFile(QFileDevice& file, const QString& target)
{
    if (const auto& failure = flushFailure())
        if (QString reason = failure(target); !reason.isEmpty())
            return reason;
    // A short write leaves Qt without a reason; the write after it either
    // goes on or fails with the system's.
    for (qint64 left = file.bytesToWrite(); !file.flush();) {
        const qint64 now = file.bytesToWrite();
        if (now == 0 || now >= left)
            return reasonOf(file);
        left = now;
    }
    return {};
}

QString commitSaveFile(QSaveFile& file)
{
    if (const QString reason = flushFile(file, file.fileName()); !reason.isEmpty()) {
        cancelSaveFile(file);
        return reason;
    }
    if (!file.commit())
        return reasonOf(file);
    return {};
}

void setSaveFileFlushFailureForTesting(std::function<QString(const QString& path)> failure)
{
    flushFailure() = std::move(failure);
}
