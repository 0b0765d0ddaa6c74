#include "update/VersionInfoScrambler.h"

#include <array>

namespace VersionInfoScrambler {
namespace {

struct Pair {
    const char* phrase;
    const char* token;
};

// Longest nested address first, so that an address in the resources folder
// becomes one token and not the site's token plus the folder's name.
constexpr std::array<Pair, 6> kPhrases = {{
    {"https://zonaris.org/resources/", "{~r1}"},
    {"https://zonaris.org", "{~s}"},
    {"https://", "{~h}"},
    {"Kelvara", "{~p4}"},
    {"Zonaris", "{~p5}"},
    {"Murmeltone", "{~p6}"},
}};

constexpr int kBase = 12;
constexpr int kR1 = 7, kR2 = 5, kR3 = 3, kU1 = 11, kU2 = 13;

int pulse(qsizetype i, int period)
{
    return (i > 0 && i % period == 0) ? 1 : 0;
}

} // namespace

int shift(qsizetype i)
{
    return kBase - int(i % kR1) + int(i % kR2) - int(i % kR3) + pulse(i, kU1) - pulse(i, kU2);
}

QString simpleEncryptText(const QString& text, bool encrypt, bool* refused)
{
    if (refused)
        *refused = false;
    QString walked = text;
    if (encrypt)
        for (const Pair& p : kPhrases)
            walked.replace(QLatin1String(p.phrase), QLatin1String(p.token), Qt::CaseInsensitive);

    QString result;
    result.reserve(walked.size());
    for (qsizetype i = 0; i < walked.size(); ++i) {
        const char16_t code = walked[i].unicode();
        if (code > kCodeLimit) {
            if (refused)
                *refused = true;
            return {};
        }
        const int s = shift(i);
        if (encrypt)
            result += QChar(char16_t(code + s));
        else if (code >= s)
            result += QChar(char16_t(code - s));
    }
    if (!encrypt)
        for (const Pair& p : kPhrases)
            result.replace(QLatin1String(p.token), QLatin1String(p.phrase), Qt::CaseInsensitive);
    return result;
}

} // namespace VersionInfoScrambler
