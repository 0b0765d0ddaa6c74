// The file lists of the sample import and sample change windows on random
// folders, compared with a plain model of what each list shows: its rows,
// their marks and keys, and the rows chosen.
#include "ScriptedHost.h"

#include "WavBuilder.h"

#include "formats/wav/WavSampleImport.h"
#include "model/Instrument.h"
#include "model/SampleImportRules.h"
#include "notenames/RootkeyNameConv.h"
#include "settings/Preferences.h"
#include "ui/tools/wndwChangeSample.h"
#include "ui/tools/wndwNewZone.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A folder of random entries: sample files with and without a root key,
// other files, a folder named like a sample and a Mac companion file.
struct RandomFolder {
    QTemporaryDir dir;
    QStringList entries;

    explicit RandomFolder(QRandomGenerator& rng)
    {
        static const char* const kStems[] = {"Vln", "vln", "Cello", "Kick", "a", "B", "pad"};
        static const char* const kEndings[] = {".wav", ".WAV", ".flac", ".txt", ".wave"};
        const int count = 20 + int(rng.bounded(40));
        for (int i = 0; i < count; ++i) {
            const QString name = QLatin1String(kStems[rng.bounded(7)]) + QString::number(rng.bounded(30)) +
                                 QLatin1String(kEndings[rng.bounded(5)]);
            if (QFileInfo::exists(dir.filePath(name)))
                continue;
            WavBuilder wav;
            wav.fmt(1, 44100, 16).data(64);
            if (rng.bounded(3) != 0)
                wav.smpl(qint32(rng.bounded(128)));
            EXPECT_TRUE(wav.writeTo(dir.filePath(name)));
            entries << name;
        }
        QDir(dir.path()).mkpath(QStringLiteral("folder.wav"));
        QFile companion(dir.filePath(QStringLiteral("._Vln1.wav")));
        EXPECT_TRUE(companion.open(QIODevice::WriteOnly));
    }
    QString path() const { return dir.path(); }
};

// One random case: a folder, an instrument whose zones use some of the
// folder's files (by plain and by uncleaned paths) and files elsewhere (one
// by a relative path), and the two filters of a list.
struct RandomCase {
    RandomFolder folder;
    ScriptedHost host;
    Instrument ins{&host};
    Preferences prefs;
    bool onlyUnused;
    QString search;

    explicit RandomCase(QRandomGenerator& rng) : folder(rng)
    {
        ins.mapGroups.push_back(Instrument::defaultGroup());
        for (const QString& name : folder.entries) {
            if (rng.bounded(3) != 0)
                continue;
            mp_Zones z;
            z.Samplename = rng.bounded(2) ? name : QStringLiteral("./") + name;
            z.pathtosample = folder.path() + u'/';
            ins.ZoneSamples.push_back(z);
        }
        for (const char* other : {"/elsewhere/Vln1.wav", "Vln2.wav"}) {
            mp_Zones z;
            z.Samplename = QLatin1String(other);
            ins.ZoneSamples.push_back(z);
        }
        onlyUnused = rng.bounded(2);
        static const char* const kSearches[] = {"", "", "vln", "1", "A", " wav "};
        search = QLatin1String(kSearches[rng.bounded(6)]);
    }
};

} // namespace

TEST(FileListFill, ImportListMatchesItsModelOnRandomFolders)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QRandomGenerator rng(4711);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        RandomCase c(rng);
        const RandomFolder& folder = c.folder;
        const Instrument& ins = c.ins;
        const bool onlyUnused = c.onlyUnused;
        const QString& search = c.search;
        QStringList handOver;
        wndwNewZone::Owner owner;
        owner.handOverNames = &handOver;
        owner.prefs = &c.prefs;
        wndwNewZone w(c.ins, std::move(owner));
        w.show();
        w.chkBoxUnusedFilename->setChecked(onlyUnused);
        w.txtSearchField->setText(search);

        // Hand over a random part of the folder (and a name it lacks); open on
        // the folder or on one of its WAV files.
        for (const QString& name : folder.entries)
            if (rng.bounded(2))
                handOver << name;
        handOver << QStringLiteral("gone.wav");
        const QSet<QString> handed(handOver.cbegin(), handOver.cend());
        QString opened;
        for (const QString& name : folder.entries)
            if (name.endsWith(QLatin1String(".wav")) && rng.bounded(4) == 0)
                opened = name;
        w.LoadActionWithFolderitem(opened.isEmpty() ? folder.path() : folder.dir.filePath(opened));

        // The model: the sample files by name (letter case ignored first),
        // without the used ones when asked; chosen are the handed-over and
        // the opened file, or every row when none of them is listed. The used
        // files by a scan of every zone.
        const auto used = [&ins](const QString& path) {
            for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
                const QString own = ins.GetCompleteSamplePath(i);
                if (!own.isEmpty() && QDir::cleanPath(own) == QDir::cleanPath(path))
                    return true;
            }
            return false;
        };
        QStringList rows;
        for (const QString& name : folder.entries) {
            if (!SampleImport::isSampleFileName(name) || (onlyUnused && used(folder.dir.filePath(name))))
                continue;
            if (!search.trimmed().isEmpty() && !name.contains(search.trimmed(), Qt::CaseInsensitive))
                continue;
            rows << name;
        }
        std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        QStringList chosen;
        for (const QString& name : rows)
            if (handed.contains(name) || name == opened)
                chosen << name;
        const bool anySelected = !chosen.isEmpty();
        if (!anySelected)
            chosen = rows;

        ASSERT_EQ(w.ListBox1->topLevelItemCount(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QTreeWidgetItem* item = w.ListBox1->topLevelItem(i);
            const QString& name = rows[i];
            EXPECT_EQ(item->text(0), name);
            EXPECT_EQ(item->isSelected(), anySelected && chosen.contains(name)) << qPrintable(name);
            const QString key = chosen.contains(name) ? SampleImport::rootKeyCellText(wav::importRootKeyFromFile(
                                                            folder.dir.filePath(name)))
                                                      : QString();
            EXPECT_EQ(item->text(1), key) << qPrintable(name);
        }
        EXPECT_EQ(w.chosenRows().size(), chosen.size());
        const QString button = chosen.size() == 1   ? QStringLiteral("Import 1 file")
                               : chosen.isEmpty()    ? QStringLiteral("Import")
                                                     : QStringLiteral("Import %1 files").arg(chosen.size());
        EXPECT_EQ(w.pshBtnImportDoIt->text(), button);
        EXPECT_TRUE(handOver.isEmpty() || rows.isEmpty());
    }
}

TEST(FileListFill, ChangeListMatchesItsModelOnRandomFolders)
{
    QRandomGenerator rng(815);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        RandomCase c(rng);
        const RandomFolder& folder = c.folder;
        const Instrument& ins = c.ins;
        const bool onlyUnused = c.onlyUnused;
        const QString& search = c.search;
        wndwChangeSample::Owner owner;
        owner.settings = [&c]() -> const Preferences& { return c.prefs; };
        wndwChangeSample w(c.ins, std::move(owner));
        w.show();
        w.chkShowUnusedFilenames->setChecked(onlyUnused);
        w.edtFieldSearchMask->setText(search);
        const qint64 zone = qint64(rng.bounded(quint32(ins.ZoneSamples.size())));
        w.setZone(zone);
        w.folderFolderitem = folder.path();
        w.FuelleListe(true);

        // The model: the sample files by name, each marked by a scan of
        // every zone, the zone's own file in bold and current.
        const QDir dir(folder.path());
        QStringList names;
        for (const QString& name : folder.entries)
            if (SampleImport::isSampleFileName(name) && (search.isEmpty() || name.contains(search, Qt::CaseInsensitive)))
                names << name;
        // This window lists hidden files too.
        const QString companion = QStringLiteral("._Vln1.wav");
        if (search.isEmpty() || companion.contains(search, Qt::CaseInsensitive))
            names << companion;
        names.sort();
        const QString own = QDir::cleanPath(ins.GetCompleteSamplePath(zone));
        QStringList rows;
        QString current;
        for (const QString& name : names) {
            bool used = false;
            for (qint64 i = 0; i < qint64(ins.ZoneSamples.size()); ++i) {
                const QString path = ins.GetCompleteSamplePath(i);
                used = used || (!QDir::isRelativePath(path) &&
                                QDir::cleanPath(path) == QDir::cleanPath(dir.filePath(name)));
            }
            if (used && onlyUnused)
                continue;
            const bool isOwn = !QDir::isRelativePath(own) && QDir::cleanPath(dir.filePath(name)) == own;
            rows << name + (used ? QStringLiteral("=yes") : QStringLiteral("=no")) + (isOwn ? "*" : "");
            if (isOwn)
                current = name;
        }

        QStringList shown;
        for (int i = 0; i < w.ListBox1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w.ListBox1->topLevelItem(i);
            shown << item->text(0) + u'=' + item->text(1) + (item->font(0).bold() ? "*" : "");
        }
        EXPECT_EQ(shown, rows);
        const QTreeWidgetItem* at = w.ListBox1->currentItem();
        EXPECT_EQ(at ? at->text(0) : QString(), current);
    }
}

// A folder large enough for the keys to be read on several threads: every
// row still shows its own file's key, whether the file has one, two, a
// broken or no smpl chunk, is cut short or is no WAV at all.
TEST(FileListFill, ImportListOfALargeFolderShowsEachFilesKey)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QRandomGenerator rng(2026);
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 900; ++i) {
        const QString name = QStringLiteral("s%1.wav").arg(i, 4, 10, QLatin1Char('0'));
        WavBuilder wav;
        wav.fmt(1, 44100, 16).data(32);
        switch (rng.bounded(6)) {
        case 0: break;
        case 1: wav.smpl(qint32(rng.bounded(128))).smpl(qint32(rng.bounded(128))); break;
        case 2: wav.smpl(qint32(rng.bounded(300)) - 100); break;
        case 3: wav.chunk("smpl", QByteArray(8, '\0')); break;
        default: wav.smpl(qint32(rng.bounded(128))); break;
        }
        QByteArray bytes = wav.bytes();
        if (rng.bounded(10) == 0)
            bytes.truncate(qsizetype(rng.bounded(quint32(bytes.size()))));
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        names << name;
    }
    ScriptedHost host;
    Instrument ins{&host};
    ins.mapGroups.push_back(Instrument::defaultGroup());
    Preferences prefs;
    wndwNewZone::Owner owner;
    owner.prefs = &prefs;
    wndwNewZone w(ins, std::move(owner));
    w.show();
    w.LoadActionWithFolderitem(dir.path());

    ASSERT_EQ(w.ListBox1->topLevelItemCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QTreeWidgetItem* item = w.ListBox1->topLevelItem(i);
        ASSERT_EQ(item->text(0), names[i]);
        EXPECT_EQ(item->text(1),
                  SampleImport::rootKeyCellText(wav::importRootKeyFromFile(dir.filePath(names[i]))))
            << qPrintable(names[i]);
    }
    EXPECT_EQ(w.pshBtnImportDoIt->text(), QStringLiteral("Import %1 files").arg(names.size()));
}

// A load handed the folder's entries shows what a load that reads the folder
// itself shows: rows, selection, keys and button, on any folder and filter;
// entries read from another folder are not taken for it.
TEST(FileListFill, ImportListFromHandedInEntriesMatchesItsOwnReading)
{
    RootkeyNameConv::FillNoteListAtStart(true);
    QRandomGenerator rng(1312);
    const QTemporaryDir elsewhere;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        RandomCase c(rng);
        QStringList preselect;
        for (const QString& name : c.folder.entries)
            if (rng.bounded(3) == 0)
                preselect << name;
        const QString opened =
            rng.bounded(2) && !c.folder.entries.isEmpty() ? c.folder.dir.filePath(c.folder.entries.first()) : c.folder.path();
        const SampleImport::FolderListing listed = SampleImport::readFolder(c.folder.path());
        const SampleImport::FolderListing other = SampleImport::readFolder(elsewhere.path());
        const auto shown = [&](const SampleImport::FolderListing* entries) {
            QStringList handOver = preselect;
            wndwNewZone::Owner owner;
            owner.handOverNames = &handOver;
            owner.prefs = &c.prefs;
            wndwNewZone w(c.ins, std::move(owner));
            w.show();
            w.chkBoxUnusedFilename->setChecked(c.onlyUnused);
            w.txtSearchField->setText(c.search);
            w.LoadActionWithFolderitem(opened, entries);
            QStringList rows{w.pshBtnImportDoIt->text(), handOver.join(u'|')};
            for (int i = 0; i < w.ListBox1->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = w.ListBox1->topLevelItem(i);
                rows << item->text(0) + u'|' + item->text(1) + (item->isSelected() ? "|selected" : "");
            }
            return rows;
        };
        const QStringList read = shown(nullptr);
        EXPECT_EQ(shown(&listed), read);
        EXPECT_EQ(shown(&other), read);
    }
}
