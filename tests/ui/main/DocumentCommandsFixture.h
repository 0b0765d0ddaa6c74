#pragma once

// The main window with its dialogs answered by script, and an instrument of
// two groups whose samples exist in a folder of its own, for the tests of the
// document commands.
#include "ScriptedWindowFixture.h"

#include "formats/sfz/SfzNameReadBack.h"
#include "model/SampleRename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What the plain save of a file with text it cannot write says.
inline constexpr char kRefusal[] =
    "There were unsupported parameters in your file. Please use 'Save As...' and check the result carefully!";

class DocumentCommands : public ScriptedWindowFixture {
protected:
    QTemporaryDir dir;
    QString samples;

    void SetUp() override
    {
        ScriptedWindowFixture::SetUp();
        // Samples that exist, so that no writer asks about their paths.
        samples = dir.filePath(QStringLiteral("Samples"));
        QDir().mkpath(samples);
        for (const char* name : {"soft.wav", "hard.wav", "low.wav"})
            writeFile(samples + u'/' + QLatin1String(name), "RIFF");
        ins().setInstrumentName(QStringLiteral(" Piano "));
        ins().mapGroups[0].Name = QStringLiteral(" Soft ");
        mp_Groups hard = Instrument::defaultGroup();
        hard.Name = QStringLiteral("Hard");
        ins().mapGroups.push_back(hard);
        addZone("soft.wav", 60, 0);
        addZone("hard.wav", 64, 1);
        // As if just opened: only what a case does to it is a change.
        win->markInstrumentUnchanged();
    }

    // A case of a table starts from a fresh window, as a test does.
    void nextCase()
    {
        TearDown();
        SetUp();
    }
    Instrument& ins() { return win->instrument; }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void addZone(const char* name, qint64 key, qint64 group)
    {
        mp_Zones z;
        z.Samplename = QLatin1String(name);
        z.pathtosample = samples;
        z.RootKey = key;
        z.KeyLow = key - 2;
        z.KeyHigh = key + 2;
        z.VeloHigh = 127;
        z.GroupNumber = group;
        z.loopstart = z.loopend = z.Samplestart = z.Sampleend = -1;
        ins().ZoneSamples.push_back(z);
    }
    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(missing)");
    }
    // soft.wav becomes soft2.wav on disk, as the rename window does it.
    void renameSoftOnDisk()
    {
        QFile::remove(samples + QStringLiteral("/soft2.wav")); // from a case before
        SampleRename::Request r;
        r.carried = sfzSampleNameProblem;
        r.replaceThis = QStringLiteral("soft.wav");
        r.withThis = QStringLiteral("soft2.wav");
        r.allGroups = true;
        ASSERT_EQ(SampleRename::applySampleRename(ins(), SampleRename::planSampleRename(ins(), r)).filesRenamed, 1);
    }
    QString titleFor(const char* fileName) const
    {
        return app.strAppNameAndVersion + QStringLiteral(" - ") + QLatin1String(fileName) + QStringLiteral("[*]");
    }
};
