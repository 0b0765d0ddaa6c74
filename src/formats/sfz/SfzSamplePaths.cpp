#include "formats/sfz/SfzSamplePaths.h"

#include "model/Host.h"
#include "model/Instrument.h"

#include <QFileInfo>

namespace {

const QLatin1String kKeepOriginal("ActionButton");
const QLatin1String kAdjustRelatively("AlternateActionButton");

bool inFolderOf(const QString& file, const QString& other)
{
    return !other.isEmpty() && QFileInfo(file).absolutePath() == QFileInfo(other).absolutePath();
}

} // namespace

QStringView sampleBelowDefaultPath(const SamplePaths& paths, QStringView completePath, const QString& sampleName)
{
    if (paths.keepOffsetPath && Instrument::endsWithSampleName(completePath, sampleName))
        return sampleName;
    return completePath.mid(paths.commonFolder.size());
}

SamplePaths keptOffsetPaths(const Instrument& in, const SamplePaths& adjusted)
{
    const QString offset = in.offsetPath().trimmed();
    SamplePaths kept; // the complete paths stay adjusted's
    // Players join default_path and sample as they stand: the folder needs
    // its closing "/".
    kept.defaultPath = offset.isEmpty() || offset.endsWith(u'/') ? offset : offset + u'/';
    kept.commonFolder = adjusted.commonFolder;
    kept.keepOffsetPath = true;
    return kept;
}

bool answersWriteAlike(const Instrument& in, const SamplePaths& adjusted, const SamplePaths& kept)
{
    if (adjusted.defaultPath != kept.defaultPath)
        return false;
    const CompleteSamplePaths& complete = adjusted.complete;
    for (qint64 i = 0; i < complete.size(); ++i) {
        if (complete.isGenerator(i))
            continue;
        const QString& name = in.ZoneSamples[static_cast<size_t>(i)].Samplename;
        if (sampleBelowDefaultPath(adjusted, complete[i], name) != sampleBelowDefaultPath(kept, complete[i], name))
            return false;
    }
    return true;
}

SamplePaths decideSamplePaths(const Instrument& in, const QString& targetFile, Host* host,
                              QString* rememberedAnswer)
{
    SamplePaths out;
    if (targetFile.isEmpty())
        return out;

    out.complete = in.GetCompleteSamplePaths();
    const QString relative = in.GetDefaultPathForFile(out.complete, targetFile, out.commonFolder);

    if (in.CheckIfFilesExistFast(out.complete)) {
        out.defaultPath = relative;
        return out;
    }
    const QString offset = in.offsetPath().trimmed();
    const QString keptOffset = keptOffsetPaths(in, out).defaultPath;
    const QString& answer = in.FrageMerkDirDieAntwort;
    if (!answer.isEmpty()) {
        if (answer.compare(kKeepOriginal, Qt::CaseInsensitive) == 0) {
            out.defaultPath = keptOffset;
            out.keepOffsetPath = true;
        } else {
            out.defaultPath = relative;
        }
        return out;
    }
    out.defaultPath = relative;
    if (relative.trimmed().compare(offset, Qt::CaseInsensitive) == 0 || !host)
        return out;
    // Nothing to choose where both answers write the same file.
    if (answersWriteAlike(in, out, keptOffsetPaths(in, out)))
        return out;

    const QString none = QStringLiteral("<none>");
    const QString relShown = relative.trimmed().isEmpty() ? none : relative.trimmed();
    const QString offShown = offset.isEmpty() ? none : offset;
    const QString why = inFolderOf(targetFile, in.OriginalOpenSFZFile)
        ? QStringLiteral("The SFZ instrument file stays in its folder, but not all samples are where the offset path "
                         "leads.\n")
        : QStringLiteral("You now save the SFZ instrument file different from its original path.\n");
    const QString explanation =
        why +
        QStringLiteral("Do you want to adjust the file path relatively or do you want to keep the original file path?\n"
                       "\n"
                       "Adjust relatively: \n") +
        relShown + QStringLiteral("\n\nKeep original: \n") + offShown;
    const int pressed = host->ask(QStringLiteral("Sorry, but not all samples could be found in your current file path."),
                                  {QStringLiteral("Keep original"), QStringLiteral("Adjust relatively")}, explanation);
    if (pressed == 0) {
        *rememberedAnswer = kKeepOriginal;
        out.defaultPath = keptOffset;
        out.keepOffsetPath = true;
    } else if (pressed == 1) {
        *rememberedAnswer = kAdjustRelatively;
        out.defaultPath = relative;
    } else {
        out.defaultPath = relative;
    }
    return out;
}
