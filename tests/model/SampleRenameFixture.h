/*
 * Builds an instrument in memory, with or without real files behind its zones, and carries a
 * rename through. Named holds groups and zones alone; Disk adds a temporary folder, where addFile
 * writes a file and then adds a zone pointing at it. req() fills in a request, and run() plans it,
 * expects no refusal and applies the plan, after which names and file contents can be read back.
 */
#pragma once

// Zones of an instrument and the sample files they point at, for the tests
// of the sample rename.

#include "formats/sfz/SfzNameReadBack.h"
#include "model/Instrument.h"
#include "model/SampleRename.h"

#include "ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SampleRenameFixture {

using namespace SampleRename;

// Groups named as given; zones added with a name, root key and group.
struct Named {
    ScriptedHost host;
    Instrument ins{&host};

    explicit Named(const QStringList& groups = {QStringLiteral("Group 01")})
    {
        for (const QString& n : groups) {
            mp_Groups g = Instrument::defaultGroup();
            g.Name = n;
            ins.mapGroups.push_back(g);
        }
    }
    qint64 add(const QString& name, qint64 rootKey = 60, qint64 group = 0, const QString& folder = {})
    {
        mp_Zones z;
        z.Samplename = name;
        z.RootKey = rootKey;
        z.GroupNumber = group;
        z.pathtosample = folder;
        ins.ZoneSamples.push_back(z);
        return static_cast<qint64>(ins.ZoneSamples.size()) - 1;
    }
    QString name(qint64 i) const { return ins.ZoneSamples[static_cast<size_t>(i)].Samplename; }
};

// Sample files in a temporary folder, zones pointing at them.
struct Disk : Named {
    QTemporaryDir dir;
    // Taken from dir, which must stay declared before it.
    QString root = dir.path();

    explicit Disk(const QStringList& groups = {QStringLiteral("Group 01")}) : Named(groups) {}

    QString path(const QString& rel) const { return root + u'/' + rel; }
    void write(const QString& rel, const QByteArray& content = "data")
    {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        // A failure ends only write(): the test runs on, and addFile still adds its zone.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& rel) const
    {
        QFile f(path(rel));
        // A missing file reads as empty too; exists() tells the two apart.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& rel) const { return QFileInfo::exists(path(rel)); }
    qint64 addFile(const QString& name, qint64 rootKey = 60, qint64 group = 0)
    {
        // The content is the name given here, so after a rename it tells which file lies at a
        // path.
        write(name, name.toUtf8());
        return add(name, rootKey, group, root);
    }
    Result run(const Request& r)
    {
        const Plan plan = planSampleRename(ins, r);
        // An expectation and not an assertion, since run() returns a value: a refused plan is
        // reported and still handed on.
        EXPECT_FALSE(plan.refused()) << plan.clashes.join(u'\n').toStdString();
        return applySampleRename(ins, plan);
    }
};

inline Request req(const QString& mask, const QString& rplThis, const QString& rplThat, bool namesOnly = false,
            bool allGroups = false)
{
    Request r;
    r.carried = sfzSampleNameProblem;
    r.searchMask = mask;
    r.replaceThis = rplThis;
    r.withThis = rplThat;
    r.namesOnly = namesOnly;
    r.allGroups = allGroups;
    // A test for another group sets it on the returned request.
    r.group = 0;
    return r;
}

} // namespace SampleRenameFixture
