#include "app/FileTypes.h"

#include <QFileInfo>
#include <QUrl>

#include <array>
#include <memory>

namespace FileTypes {
namespace {

enum Index { kText, kSfz, kWav, kFlac, kExs, kFolder, kDspreset, kCount };

// The registry: filled by _Initialize, in registration order.
std::array<std::unique_ptr<FileType>, kCount>& statics()
{
    static std::array<std::unique_ptr<FileType>, kCount> types;
    return types;
}

QList<const FileType*>& registry()
{
    static QList<const FileType*> list;
    return list;
}

void makeAndRegister(Index i, const char* name, const char* ext, const char* macType,
                     const char* macCreator, const char* conformsTo, const char* uti)
{
    auto type = std::make_unique<FileType>();
    type->Name = QLatin1String(name);
    type->Extensions = QLatin1String(ext);
    type->MacType = QLatin1String(macType);
    type->MacCreator = QLatin1String(macCreator);
    type->MimeType.clear();
    type->Imported = true;
    type->ConformsTo = QLatin1String(conformsTo);
    type->UTI = QLatin1String(uti);
    statics()[i] = std::move(type);
    registry().append(statics()[i].get());
}

const FileType* at(Index i)
{
    return statics()[i].get();
}

} // namespace

void _Initialize()
{
    if (!registry().isEmpty())
        return;
    makeAndRegister(kText, "text", "txt", "TEXT", "R*ch", "public.content", "public.text");
    makeAndRegister(kSfz, "SFZMultisample", "sfz", ".SFZ", "", "", "");
    makeAndRegister(kWav, "WAV files", "wav", ".WAV", "", "public.audio", "com.microsoft.waveform-audio");
    makeAndRegister(kFlac, "FLAC files", "flac", "", "", "", "");
    makeAndRegister(kExs, "EXSFiles", "exs", "", "", "", "com.apple.logic.exs");
    makeAndRegister(kFolder, "Specialfolder", "", "MACS", "fold", "", "");
    makeAndRegister(kDspreset, "dspreset files (XML)", "dspreset", "", "", "", "");
}

const FileType* Textfile() { return at(kText); }
const FileType* SFZMultisample() { return at(kSfz); }
const FileType* wavefiles() { return at(kWav); }
const FileType* flacfiles() { return at(kFlac); }
const FileType* exsfiles() { return at(kExs); }
const FileType* Specialfolder() { return at(kFolder); }
const FileType* DSPRESETfile() { return at(kDspreset); }

const FileType* byName(const QString& name)
{
    for (const FileType* t : registry())
        if (t->Name == name)
            return t;
    return nullptr;
}

QList<const FileType*> registered()
{
    return registry();
}

QString dialogFilter(const QStringList& typeNames)
{
    QStringList entries;
    QStringList allPatterns;
    QStringList allNames;
    for (const QString& name : typeNames) {
        const FileType* t = byName(name.trimmed());
        if (!t || t->Extensions.isEmpty())
            continue;
        const QString pattern = QLatin1String("*.") + t->Extensions;
        entries << t->Name + QLatin1String(" (") + pattern + QLatin1Char(')');
        allPatterns << pattern;
        allNames << t->Name;
    }
    if (entries.size() > 1)
        entries.prepend(allNames.join(QLatin1String(", ")) + QLatin1String(" (") + allPatterns.join(QLatin1Char(' '))
                        + QLatin1Char(')'));
    if (entries.isEmpty())
        entries << QStringLiteral("All files (*)");
    return entries.join(QLatin1String(";;"));
}

QString dialogFilter(const QString& joinedTypeNames)
{
    return dialogFilter(joinedTypeNames.split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

QString defaultSuffix(const QStringList& typeNames)
{
    for (const QString& name : typeNames)
        if (const FileType* t = byName(name.trimmed()); t && !t->Extensions.isEmpty())
            return t->Extensions;
    return {};
}

bool matches(const QStringList& typeNames, const QFileInfo& item)
{
    if (!item.exists())
        return false;
    for (const QString& name : typeNames) {
        const FileType* t = byName(name);
        if (!t)
            continue;
        if (t->Extensions.isEmpty()) {
            if (t == Specialfolder() && item.isDir())
                return true;
            continue;
        }
        if (!item.isDir() && item.fileName().endsWith(QLatin1Char('.') + t->Extensions, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool acceptsDrop(const QStringList& typeNames, const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            return false;
        if (!matches(typeNames, QFileInfo(url.toLocalFile())))
            return false;
    }
    return true;
}

QStringList mainWindowDropTypes()
{
    return {QStringLiteral("WAV files"), QStringLiteral("FLAC files"), QStringLiteral("Specialfolder")};
}

} // namespace FileTypes
