#pragma once

// The test seams of fileio, each set while an object lives: another program,
// or a failing disk, acting right at one step of a write.

#include "fileio/FileIo.h"
#include "fileio/PlannedFile.h"
#include "fileio/ReplacementFile.h"
#include "WriteFailures.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// While it lives, `act` runs right before each check a write makes that its
// file is still the one planned (counted from 0 for the whole run), as
// another program acting just then.
class ActBeforeWrite {
public:
    explicit ActBeforeWrite(std::function<void(int check)> act)
    {
        fileio::setBeforeWriteForTesting(
            [act = std::move(act), count = std::make_shared<std::atomic<int>>(0)](const QString&) { act((*count)++); });
    }
    ~ActBeforeWrite() { fileio::setBeforeWriteForTesting({}); }
    ActBeforeWrite(const ActBeforeWrite&) = delete;
    ActBeforeWrite& operator=(const ActBeforeWrite&) = delete;
};

// While it lives, `act` runs right before every open of an existing file,
// between a writer's look at the entry and the open, with the name opened.
class ActBeforeOpen {
public:
    explicit ActBeforeOpen(std::function<void(const QByteArray& name)> act)
    {
        fileio::setBeforeOpenForTesting(std::move(act));
    }
    ~ActBeforeOpen() { fileio::setBeforeOpenForTesting({}); }
    ActBeforeOpen(const ActBeforeOpen&) = delete;
    ActBeforeOpen& operator=(const ActBeforeOpen&) = delete;
};

// While it lives, `act` runs right before every rename of a new file over
// its target, after the last check, with the target's path.
class ActBeforeRename {
public:
    explicit ActBeforeRename(std::function<void(const QString& path)> act)
    {
        fileio::setBeforeRenameForTesting(std::move(act));
    }
    ~ActBeforeRename() { fileio::setBeforeRenameForTesting({}); }
    ActBeforeRename(const ActBeforeRename&) = delete;
    ActBeforeRename& operator=(const ActBeforeRename&) = delete;
};

// While it lives, fileio takes /proc as not mounted, and `act` runs right
// after each look at an existing entry, where the file looked at would be
// opened, with the name: another program acting between the look and the open.
class WithoutProc {
public:
    explicit WithoutProc(std::function<void(const QByteArray& name)> act = [](const QByteArray&) {})
    {
        fileio::setWithoutProcForTesting(std::move(act));
    }
    ~WithoutProc() { fileio::setWithoutProcForTesting({}); }
    WithoutProc(const WithoutProc&) = delete;
    WithoutProc& operator=(const WithoutProc&) = delete;
};
