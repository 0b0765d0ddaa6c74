#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include <sys/types.h>

// Root passes every permission check, so a test of a refusal lets another
// user take the refused step: a child process that gives up root first. The
// child runs also when the test does not run as root, so that both ways the
// test sees only what the child hands back.
constexpr uid_t kAnotherUser = 65534; // nobody, and its group nogroup

// For a child of a root process: no supplementary groups, then the group, then
// the user, so that none of root's rights are left. Async-signal-safe.
bool becomeAnotherUser();
bool becomeUser(uid_t uid, gid_t gid);

// Hands `path` and everything below it to that user, so that its owner's
// permissions are the ones that hold; as another user already, leaves it.
// Fails the test when a folder above stops that user from reaching it.
void giveToAnotherUser(const QString& path);

// The bytes `run` returns in the child, run as user `uid` of group `gid`
// where the test runs as root; none, and the test failed saying why, when
// the child could not change its user or ended otherwise.
std::optional<QByteArray> bytesFromAnotherUser(const std::function<QByteArray()>& run, uid_t uid = kAnotherUser,
                                               gid_t gid = kAnotherUser);

namespace another_user_detail {
template <typename T>
struct IsTuple : std::false_type {};
template <typename... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
} // namespace another_user_detail

// What `run` returns in the child, as user `uid` of group `gid`: a value or
// a tuple of values, each of a type QDataStream carries. `run` must not use
// GoogleTest's checks: the child's are lost.
template <typename Run>
auto asUser(uid_t uid, gid_t gid, Run&& run) -> std::optional<decltype(run())>
{
    using Result = decltype(run());
    if constexpr (!another_user_detail::IsTuple<Result>::value) {
        const auto values = asUser(uid, gid, [&run] { return std::tuple<Result>(run()); });
        return values ? std::optional<Result>(std::get<0>(*values)) : std::nullopt;
    } else {
        const std::optional<QByteArray> bytes = bytesFromAnotherUser(
            [&run] {
                QByteArray out;
                QDataStream stream(&out, QIODevice::WriteOnly);
                std::apply([&stream](const auto&... v) { (stream << ... << v); }, run());
                return out;
            },
            uid, gid);
        if (!bytes)
            return std::nullopt;
        Result values;
        QDataStream stream(*bytes);
        std::apply([&stream](auto&... v) { (stream >> ... >> v); }, values);
        if (stream.status() != QDataStream::Ok || !stream.atEnd())
            return std::nullopt;
        return values;
    }
}

// asUser as kAnotherUser.
template <typename Run>
auto asAnotherUser(Run&& run) -> std::optional<decltype(run())>
{
    return asUser(kAnotherUser, kAnotherUser, std::forward<Run>(run));
}
