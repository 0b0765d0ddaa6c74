#include "model/TextDecoding.h"

#include "fileio/ContentDigest.h"

#include <QFileDevice>
#include <QStringDecoder>

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1 code.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(const QByteArray& bytes)
{
    QString s;
    s.resize(bytes.size());
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return s;
}

} // namespace

QString decodeTextFile(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    return decodeWindows1252(bytes);
}

bool readTextFile(QFileDevice& file, QString& text, const std::function<void(QStringView, bool)>& decoded,
                  fileio::ContentDigest* bytesRead, bool* windows1252)
{
    if (windows1252)
        *windows1252 = false;
    const qint64 start = file.pos();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString out;
    out.resize(utf8.requiredSpace(qMax<qint64>(0, file.size() - start)));
    qsizetype used = 0;
    QByteArray piece(1 << 18, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (bytesRead)
            bytesRead->add(QByteArrayView(piece.constData(), n));
        // A file that grew since its size was asked still fits.
        const qsizetype room = utf8.requiredSpace(n);
        if (used + room > out.size())
            out.resize(used + room);
        used = utf8.appendToBuffer(out.data() + used, QByteArrayView(piece.constData(), n)) - out.constData();
        if (decoded && !utf8.hasError())
            decoded(QStringView(out.constData(), used), false);
    }
    if (!utf8.hasError()) {
        out.truncate(used);
        text = std::move(out);
        if (decoded)
            decoded(text, true);
        return true;
    }
    out = QString();
    if (!file.seek(start))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    if (bytesRead) {
        *bytesRead = fileio::ContentDigest();
        bytesRead->add(bytes);
    }
    text = decodeWindows1252(bytes);
    if (windows1252)
        *windows1252 = true;
    if (decoded)
        decoded(text, true);
    return true;
}
