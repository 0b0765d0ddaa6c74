#pragma once

// The test seams of fileio, each set while an object lives: another program,
// or a failing disk, acting right at one step of a write.

#include "fileio/FileIo.h"
#include "fileio/PlannedFile.h"
#include "fileio/ReplacementFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>

// While it lives, a data sync of a written file whose name `fails` accepts
// fails with EIO, as on a failing disk: the first one of each such file, so
// that the put-back's sync that follows goes through; with `everyOne`, all.
class FailingSync {
public:
    explicit FailingSync(std::function<bool(const QString& path)> fails, bool everyOne = false)
    {
        fileio::setSyncFailureForTesting(
            [fails = std::move(fails), everyOne, failed = std::make_shared<Failed>()](const QString& path) {
                if (!fails(path))
                    return 0;
                const std::lock_guard lock(failed->mutex);
                const bool first = !failed->paths.contains(path);
                failed->paths.insert(path);
                return first || everyOne ? EIO : 0;
            });
    }
    ~FailingSync() { fileio::setSyncFailureForTesting({}); }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;

private:
    struct Failed {
        std::mutex mutex;
        QSet<QString> paths;
    };
};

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
