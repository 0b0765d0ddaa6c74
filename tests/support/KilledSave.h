#pragma once

#include "fileio/InPlaceReplacement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <tuple>

// A save killed in the middle of its write into the file itself, as by a
// user's kill -9 or the power gone: a child process (as user `uid` of group
// `gid` where the test runs as root and `uid` is not 0) writes `pieces`
// over the file `target` by fileio's whole-file writer, stops itself at the
// first `step` of that write, and is killed there with SIGKILL. Whether it
// stopped there and died of the kill; a failure of the test says why not.
// `nth`: at the nth time it comes to that step.
bool killSaveAt(const QString& target, const QList<QByteArray>& pieces, fileio::InPlaceStep step, uid_t uid = 0,
                gid_t gid = 0, int nth = 1);

// The same for any work: a child process (as user `uid`, as above) runs
// `work`, which calls the function it is given where it is to stop, and is
// killed there.
bool killWorkWhereItStops(const std::function<void(const std::function<void()>& stop)>& work, uid_t uid = 0,
                          gid_t gid = 0);

// A save of `target` that puts a new file in its place, killed right
// before it reads that file back: the new file stays beside it, under a
// hidden name.
bool killReplacementBeforeReadBack(const QString& target, const QList<QByteArray>& pieces);

// `pieces` written over `target` by fileio's whole-file writer.
int saveInPieces(const QString& target, const QList<QByteArray>& pieces);

// `folder`/a.sfz holding `text`, with a second name, b.sfz, so that every
// save writes into it.
QString twoNames(const QString& folder, const QByteArray& text);

// The kind of the one thing beside `target` (-1: none or more), and the
// code of a save of "next\n" over it and what that save says it left.
std::tuple<int, int, QString> lookAndSave(const QString& target);
