// The status line below the zone map: zones, groups, the shown group, the
// size of the sample files and the number of missing ones.
#include "ui/main/Window1.h"

namespace {

// Megabytes with at most two decimals and no trailing zeros.
QString megabytes(qint64 bytes)
{
    QString text = QString::number(static_cast<double>(bytes) * 0.0009765625 * 0.0009765625, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

void Window1::StatusZeileNeuZaehlen()
{
    StatusZeileFilesToCheck = -1;
    m_countedPaths = {};
}

Window1::SamplePathParts Window1::SamplePathParts::of(const Instrument& ins)
{
    SamplePathParts parts;
    parts.valid = true;
    parts.offsetPath = ins.offsetPath();
    parts.folders.reserve(ins.ZoneSamples.size());
    parts.names.reserve(ins.ZoneSamples.size());
    for (const mp_Zones& z : ins.ZoneSamples) {
        parts.folders.push_back(z.pathtosample);
        parts.names.push_back(z.Samplename);
    }
    return parts;
}

namespace {

// While `held` shares its characters, nobody can have changed them in place.
bool sameCharacters(const QString& held, const QString& now)
{
    return held.constData() == now.constData() && held.size() == now.size();
}

bool sameText(const QString& held, const QString& now)
{
    return held == now;
}

// Whether every held part stands for the zone's part as `same` compares them.
template <class Same>
bool partsMatch(const Window1::SamplePathParts& parts, const Instrument& ins, Same same)
{
    if (!parts.valid || parts.names.size() != ins.ZoneSamples.size() || !same(parts.offsetPath, ins.offsetPath()))
        return false;
    for (size_t i = 0; i < parts.names.size(); ++i) {
        const mp_Zones& z = ins.ZoneSamples[i];
        if (!same(parts.folders[i], z.pathtosample) || !same(parts.names[i], z.Samplename))
            return false;
    }
    return true;
}

} // namespace

bool Window1::SamplePathParts::heldBy(const Instrument& ins) const
{
    return partsMatch(*this, ins, sameCharacters);
}

bool Window1::SamplePathParts::sameTextsAs(const Instrument& ins) const
{
    return partsMatch(*this, ins, sameText);
}

void Window1::startStatusCount()
{
    const qint64 n = static_cast<qint64>(instrument.ZoneSamples.size());
    if (n - 1 == StatusZeileFilesToCheck && m_countedPaths.valid)
        return; // whether the paths moved is for the status line to find
    m_pendingStatusCount.thread.join();
    m_pendingStatusCount.parts = SamplePathParts::of(instrument);
    // The thread reads only the texts held here, which stay as they are
    // whatever the zones do meanwhile. With no thread to be had, the status
    // line counts by itself.
    m_pendingStatusCount.thread = HelperThread::start([&pending = m_pendingStatusCount] {
        const SamplePathParts& parts = pending.parts;
        pending.totals = Instrument::sampleFileTotals(
            Instrument::completeSamplePaths(parts.folders, parts.names, parts.offsetPath));
    });
}

QString Window1::StatusZeilenText()
{
    const qint64 n = static_cast<qint64>(instrument.ZoneSamples.size());
    const qint64 g = static_cast<qint64>(instrument.mapGroups.size());
    QString text = QStringLiteral("Instrument:    zones: ") + QString::number(n) +
                   QStringLiteral("   groups: ") + QString::number(g);
    const qint64 shown = instrument.SelectedGroup;
    if (g >= 1 && shown >= 0 && shown < g)
        text += QStringLiteral("     -     selected group: ") +
                instrument.mapGroups[static_cast<size_t>(shown)].Name;

    // The counts follow the zones' complete sample paths, not only their
    // number: an open, an import or a changed path with as many zones as
    // before must not keep the old counts.
    bool recount = n - 1 != StatusZeileFilesToCheck || !m_countedPaths.valid;
    if (!recount && !m_countedPaths.heldBy(instrument)) {
        if (m_countedPaths.sameTextsAs(instrument))
            m_countedPaths = SamplePathParts::of(instrument); // the same texts, written anew
        else
            recount = true;
    }
    if (recount) {
        Instrument::SampleFileTotals totals;
        SamplePathParts parts;
        if (m_pendingStatusCount.thread.started()) {
            // Taken even when it is not used: the thread ends here.
            m_pendingStatusCount.thread.join();
            if (m_pendingStatusCount.parts.heldBy(instrument)) {
                totals = m_pendingStatusCount.totals;
                parts = std::move(m_pendingStatusCount.parts);
            }
            m_pendingStatusCount.parts = {};
        }
        if (!parts.valid) {
            parts = SamplePathParts::of(instrument);
            totals = instrument.sampleFileTotals();
        }
        status_filelengthall = totals.bytes;
        status_missingfiles = totals.missing;
        StatusZeileFilesToCheck = n - 1;
        m_countedPaths = std::move(parts);
    }
    if (status_filelengthall > 0)
        text += QStringLiteral("     -     Memory usage: ") + megabytes(status_filelengthall) +
                QStringLiteral(" MB");
    if (status_missingfiles > 0)
        text += QStringLiteral("     -     ") + QString::number(status_missingfiles) +
                QStringLiteral(" missing file(s)");
    return text;
}

void Window1::Statuszeile(const QString& text)
{
    if (!text.isEmpty())
        return;
    const QString line = StatusZeilenText();
    if (txtStatusZeile && txtStatusZeile->text().compare(line, Qt::CaseInsensitive) != 0) {
        txtStatusZeile->setText(line);
        txtStatusZeile->update();
    }
}
