#include "app/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(FileTypes, SevenTypesRegisteredOnceInOrderWithTheirValues)
{
    struct Row {
        const FileType* (*accessor)();
        const char *name, *ext, *macType, *creator, *uti, *conformsTo;
    };
    const Row rows[] = {
        {FileTypes::Textfile, "text", "txt", "TEXT", "R*ch", "public.text", "public.content"},
        {FileTypes::SFZMultisample, "SFZMultisample", "sfz", ".SFZ", "", "", ""},
        {FileTypes::wavefiles, "WAV files", "wav", ".WAV", "", "com.microsoft.waveform-audio", "public.audio"},
        {FileTypes::flacfiles, "FLAC files", "flac", "", "", "", ""},
        {FileTypes::exsfiles, "EXSFiles", "exs", "", "", "com.apple.logic.exs", ""},
        {FileTypes::Specialfolder, "Specialfolder", "", "MACS", "fold", "", ""},
        {FileTypes::DSPRESETfile, "dspreset files (XML)", "dspreset", "", "", "", ""},
    };
    FileTypes::_Initialize(); // a second call registers nothing more
    const QList<const FileType*> all = FileTypes::registered();
    ASSERT_EQ(all.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        const FileType* t = r.accessor();
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_EQ(all[i], t) << r.name;
        EXPECT_EQ(t->Name, QLatin1String(r.name));
        EXPECT_EQ(t->Extensions, QLatin1String(r.ext)) << r.name;
        EXPECT_EQ(t->MacType, QLatin1String(r.macType)) << r.name;
        EXPECT_EQ(t->MacCreator, QLatin1String(r.creator)) << r.name;
        EXPECT_EQ(t->UTI, QLatin1String(r.uti)) << r.name;
        EXPECT_EQ(t->ConformsTo, QLatin1String(r.conformsTo)) << r.name;
        EXPECT_TRUE(t->MimeType.isEmpty());
        EXPECT_TRUE(t->Imported);
        EXPECT_EQ(FileTypes::byName(QLatin1String(r.name)), t);
    }
    EXPECT_EQ(FileTypes::byName(QStringLiteral("wav files")), nullptr); // names are exact
}

TEST(FileTypes, DialogFiltersFromTypeNames)
{
    EXPECT_EQ(FileTypes::dialogFilter(QStringLiteral("SFZMultisample")), QStringLiteral("SFZMultisample (*.sfz)"));
    EXPECT_EQ(FileTypes::dialogFilter(QStringLiteral("WAV files;FLAC files")),
              QStringLiteral("WAV files, FLAC files (*.wav *.flac);;WAV files (*.wav);;FLAC files (*.flac)"));
    EXPECT_EQ(FileTypes::dialogFilter(QStringList{QStringLiteral("dspreset files (XML)")}),
              QStringLiteral("dspreset files (XML) (*.dspreset)"));
    EXPECT_EQ(FileTypes::dialogFilter(QStringLiteral("nothing known")), QStringLiteral("All files (*)"));
    EXPECT_EQ(FileTypes::defaultSuffix({QStringLiteral("EXSFiles")}), QStringLiteral("exs"));
}

TEST(FileTypes, MainWindowAcceptsDropsOfSamplesAndFoldersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const char* name) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(path);
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Set.sfz")));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Set.sfz")));
    const QUrl wav = file("a.wav"), upperWav = file("B.WAV"), flac = file("c.flac"), sfz = file("Kit.sfz"),
               exs = file("Kit.exs"), txt = file("notes.txt");
    const QStringList types = FileTypes::mainWindowDropTypes();
    ASSERT_EQ(types, (QStringList{QStringLiteral("WAV files"), QStringLiteral("FLAC files"),
                                  QStringLiteral("Specialfolder")}));

    struct Case {
        QList<QUrl> urls;
        bool accepted;
    };
    const Case cases[] = {
        {{wav}, true},
        {{upperWav}, true},
        {{flac}, true},
        {{folder}, true}, // a folder named like an instrument is still a folder
        {{wav, flac, folder}, true},
        {{sfz}, false},
        {{exs}, false},
        {{txt}, false},
        {{wav, sfz}, false},
        {{QUrl(QStringLiteral("https://example.org/a.wav"))}, false},
        {{QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.wav")))}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTypes::acceptsDrop(types, c.urls), c.accepted)
            << (c.urls.isEmpty() ? std::string("<none>") : c.urls.first().fileName().toStdString());
}

} // namespace
