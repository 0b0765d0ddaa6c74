// Giving a zone another sample file from its folder.
#include "model/Instrument.h"

QString Instrument::sampleNameWithFile(const QString& samplename, const QString& fileName)
{
    const qsizetype slash = samplename.lastIndexOf(u'/');
    return slash < 0 ? fileName : samplename.left(slash + 1) + fileName;
}

bool Instrument::ChangeZoneSample(qint64 zoneIndex, const QString& fileName)
{
    if (zoneIndex < 0 || zoneIndex >= static_cast<qint64>(ZoneSamples.size()))
        return false;
    mp_Zones& z = ZoneSamples[static_cast<size_t>(zoneIndex)];
    const QString name = sampleNameWithFile(z.Samplename.trimmed(), fileName);
    if (name == z.Samplename && !isGeneratorZone(z))
        return false;
    z.Samplename = name;
    z.SampleIsFile = true;
    z.looptune = 0;
    return true;
}
