// The status line below the zone map: zones, groups, the shown group, the
// size of the sample files and the number of missing ones.
#include "ui/main/Window1.h"

#include <QTimer>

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
    m_statusCount.forget();
}

void Window1::toolWindowShown(bool shown)
{
    if (shown) {
        m_countsAtToolShown = m_statusCounts;
        return;
    }
    // After what the tool does on its way out (a redisplay that counts
    // already, say), in the event loop. The files are counted on a thread,
    // so that closing a tool never waits for the disk.
    QTimer::singleShot(0, this, [this, mark = m_countsAtToolShown] {
        if (m_statusCounts == mark) {
            StatusZeileNeuZaehlen();
            m_statusCount.start(instrument);
        }
        showStatusCountWhenDone();
    });
}

void Window1::showStatusCountWhenDone()
{
    if (m_statusCount.underWay()) {
        // One look at a time, however many keys asked for one.
        if (!m_statusCountAwaited) {
            m_statusCountAwaited = true;
            QTimer::singleShot(10, this, [this] {
                m_statusCountAwaited = false;
                showStatusCountWhenDone();
            });
        }
        return;
    }
    Statuszeile(QString());
}

void Window1::statusCountFollowsPaths()
{
    if (m_statusCount.standsFor(instrument))
        return;
    // Typing never waits for the disk.
    m_statusCount.start(instrument);
    showStatusCountWhenDone();
}

void Window1::startStatusCount()
{
    const qint64 n = static_cast<qint64>(instrument.ZoneSamples.size());
    if (n - 1 == StatusZeileFilesToCheck && m_statusCount.holdsACount())
        return; // whether the paths moved is for the status line to find
    m_statusCount.start(instrument);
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
    if (n - 1 != StatusZeileFilesToCheck || !m_statusCount.standsFor(instrument)) {
        const Instrument::SampleFileTotals totals = m_statusCount.count(instrument);
        ++m_statusCounts;
        status_filelengthall = totals.bytes;
        status_missingfiles = totals.missing;
        StatusZeileFilesToCheck = n - 1;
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
