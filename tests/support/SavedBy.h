#pragma once

#include "AnotherUser.h"

#include "fileio/ReplacementFile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <tuple>

#include <sys/types.h>

// `bytes` saved over `target` by user `uid` of its own group (root: in this
// process, with the test's seams): the save's reason (empty: written) and
// what the written file could not keep; none where the child failed.
inline std::optional<std::tuple<QString, QString>> savedBy(uid_t uid, const QString& target, const QByteArray& bytes)
{
    const auto save = [&] {
        QString notKept;
        const QString reason = fileio::replaceFileWith(target, bytes, nullptr, nullptr, &notKept);
        return std::tuple(reason, notKept);
    };
    return uid == 0 ? std::optional(save()) : asUser(uid, uid, save);
}
