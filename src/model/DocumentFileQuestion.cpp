#include "model/DocumentFileQuestion.h"

#include "model/Host.h"
#include "model/Instrument.h"

#include <QDir>

namespace {

const char kChangedSinceSeen[] = "The file was changed by another program since it was opened or last saved. "
                                 "Replace it with this instrument?";

} // namespace

fileio::MayReplace DocumentFileQuestion::mayReplace()
{
    return [this](int plannedFd) {
        const SeenFile& seen = m_ins.OriginalOpenSFZFileSeen;
        m_planFoundDocument = reachesSeenFile(seen, m_ins.OriginalOpenSFZFile, m_path, plannedFd);
        if (!m_planFoundDocument || !changedSince(seen, plannedFd))
            return true;
        return m_host.ask(QString::fromLatin1(kChangedSinceSeen), {QStringLiteral("&No"), QStringLiteral("&Yes")},
                                QDir::toNativeSeparators(m_path))
            == 1;
    };
}

bool DocumentFileQuestion::wroteDocument() const
{
    return m_planFoundDocument || (!m_ins.OriginalOpenSFZFile.isEmpty() && m_path == m_ins.OriginalOpenSFZFile);
}
