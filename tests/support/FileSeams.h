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

// While it lives, the seam that `set` sets holds `act`; it ends with it.
template <class Signature, void (*set)(std::function<Signature>)>
class SeamWhile {
public:
    explicit SeamWhile(std::function<Signature> act) { set(std::move(act)); }
    ~SeamWhile() { set({}); }
    SeamWhile(const SeamWhile&) = delete;
    SeamWhile& operator=(const SeamWhile&) = delete;
};

// `act` runs right before every open of an existing file, between a
// writer's look at the entry and the open, with the name opened.
using ActBeforeOpen = SeamWhile<void(const QByteArray& name), fileio::setBeforeOpenForTesting>;

// `act` runs right after every open of an existing file, between the open
// and the reader's read, with the name opened.
using ActAfterOpen = SeamWhile<void(const QByteArray& name), fileio::setAfterOpenForTesting>;

// `act` runs right before every rename of a new file over its target, after
// the last check, with the target's path.
using ActBeforeRename = SeamWhile<void(const QString& path), fileio::setBeforeRenameForTesting>;

// /proc is out of fileio's reach, as if not mounted, and `act` runs right
// after each look at an existing entry, where the file looked at would be
// opened, with the name: another program acting between the look and the open.
using WithoutProc = SeamWhile<void(const QByteArray& name), fileio::setWithoutProcForTesting>;

// Each rename of a new file over its target takes the steps `act` gives for
// the target's path: another program acting right around the new file's
// read back or right after the rename, or a file system that knows no
// exchange.
using RenameStepsWhile = SeamWhile<fileio::RenameSteps(const QString& path), fileio::setRenameStepsForTesting>;

// `act` runs in every check that a file is still the one planned, between
// its look at the open file and its look at the path.
using ActBetweenLooks = SeamWhile<void(const QString& path), fileio::setBetweenLooksForTesting>;
