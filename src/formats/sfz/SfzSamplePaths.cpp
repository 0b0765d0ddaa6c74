#include "formats/sfz/SfzSamplePaths.h"

#include "model/Host.h"
#include "model/Instrument.h"

namespace {

const QLatin1String kKeepOriginal("ActionButton");
const QLatin1String kAdjustRelatively("AlternateActionButton");

} // namespace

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
    // Players join default_path and sample as they stand: the folder needs
    // its closing "/".
    const QString keptOffset = offset.isEmpty() || offset.endsWith(u'/') ? offset : offset + u'/';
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
    if (relative.trimmed().compare(offset, Qt::CaseInsensitive) == 0 || !host) {
        out.defaultPath = relative;
        return out;
    }

    const QString none = QStringLiteral("<none>");
    const QString relShown = relative.trimmed().isEmpty() ? none : relative.trimmed();
    const QString offShown = offset.isEmpty() ? none : offset;
    const QString explanation =
        QStringLiteral("You now save the SFZ instrument file different from its original path.\n"
                       "Do you want to adjust the file path relatively or do you want to keep the original file path?\n"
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
