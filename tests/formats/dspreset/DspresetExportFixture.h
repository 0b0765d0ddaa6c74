#pragma once

// The DecentSampler export's tests' fixture: zones and groups built by
// hand or opened from SFZ text, and the preset's text read back.
#include "formats/dspreset/DspresetExporter.h"
#include "formats/sfz/SfzReader.h"
#include "formats/sfz/SfzReaderHelpers.h"
#include "model/SfzWords.h"

#include "ScriptedHost.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace dspresettest {

inline mp_Zones zone(const QString& name, qint64 root, qint64 lo, qint64 hi, qint64 group = 0)
{
    mp_Zones z;
    z.Samplename = name;
    z.RootKey = root;
    z.KeyLow = lo;
    z.KeyHigh = hi;
    z.VeloHigh = 127;
    z.GroupNumber = group;
    z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
    return z;
}

inline mp_Groups group()
{
    mp_Groups g = Instrument::defaultGroup();
    g.Name.clear();
    return g;
}

// Parses the whole text; returns the error, or "" for well-formed XML.
inline QString xmlError(const QString& text)
{
    QXmlStreamReader r(text);
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

// The value of an attribute of the n-th element with this name.
inline QString attributeOf(const QString& text, const QString& element, const QString& name, int n = 0)
{
    QXmlStreamReader r(text);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element && n-- == 0)
            return r.attributes().value(name).toString();
    }
    return QStringLiteral("(none)");
}

struct Fixture {
    ScriptedHost host;
    Instrument in{&host};
    Preferences prefs;

    QString text(qint64 filter = -1, const QString& target = {})
    {
        const QString t = SaveDSPRESETFile(in, prefs, target, filter);
        EXPECT_EQ(xmlError(t), "") << t.toStdString();
        return t;
    }
    // Each group tracks no velocity where its text does not say how, that
    // the curve players track it by goes unnamed in tests of other values.
    void untracked()
    {
        for (mp_Groups& g : in.mapGroups)
            if (sfzLastItemValue(g.ExtendedParameters, u"amp_veltrack").isNull())
                g.ExtendedParameters += QLatin1String(g.ExtendedParameters.isEmpty() ? "" : " ") +
                                        QStringLiteral("amp_veltrack=0");
    }
    // The lines that begin with "<sample", without their indentation.
    QStringList sampleLines(const QString& t)
    {
        QStringList out;
        for (const QString& line : t.split(QStringLiteral("\r\n")))
            if (line.trimmed().startsWith(QLatin1String("<sample")))
                out << line.trimmed();
        return out;
    }
};

// The instrument an SFZ text opens as, for the export to take, its groups
// untracked.
inline void open(Fixture& f, const char* sfz)
{
    ASSERT_TRUE(OpenSFZText(f.in, QStringLiteral("/nowhere/i.sfz"), QString::fromUtf8(sfz), f.prefs)) << sfz;
    f.untracked();
    f.host.messages.clear();
    f.host.messageExplanations.clear();
}

inline QString crlf(const char* lines)
{
    return QString::fromUtf8(lines).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

} // namespace dspresettest
