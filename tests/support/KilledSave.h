#pragma once

#include "fileio/InPlaceReplacement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// A save killed in the middle of its write into the file itself, as by a
// user's kill -9 or the power gone: a child process (as user `uid` of group
// `gid` where the test runs as root and `uid` is not 0) writes `pieces`
// over the file `target` by fileio's whole-file writer, stops itself at the
// first `step` of that write, and is killed there with SIGKILL. Whether it
// stopped there and died of the kill; a failure of the test says why not.
bool killSaveAt(const QString& target, const QList<QByteArray>& pieces, fileio::InPlaceStep step, uid_t uid = 0,
                gid_t gid = 0);
