#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

// Programs that run at once, each in a child process of its own, in rounds:
// every child starts a round when the test says so, all at the same moment,
// and hands back what the round returned; between rounds the test looks at
// what they left. A child's round must not use GoogleTest's checks: the
// child's are lost.
class ProcessesInStep {
public:
    explicit ProcessesInStep(std::vector<std::function<QByteArray(int round)>> runs);
    ~ProcessesInStep(); // ends the children and waits for them
    ProcessesInStep(const ProcessesInStep&) = delete;
    ProcessesInStep& operator=(const ProcessesInStep&) = delete;

    // Starts the next round in every child at once and waits until each has
    // handed back what it returned, in the order of the runs; none, and the
    // test failed saying why, where a child did not.
    std::optional<std::vector<QByteArray>> round();
    // The two halves of round(), for a test that goes on while the round
    // runs: whether every child was told to start.
    bool start();
    std::optional<std::vector<QByteArray>> finish();

private:
    struct Child {
        pid_t pid = -1;
        int go = -1;      // the test writes a byte to start a round
        int results = -1; // the child writes each round's length and bytes
    };
    std::vector<Child> m_children;
};

// For a child's round that waits for what another child does at the same
// moment: whether `done` came true, asked every millisecond, within `limit`.
bool cameTrue(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// A child's round that appends `bytes` to the file at `path` with one write
// of its own, as another program appending at that moment: "appended", or
// "failed".
std::function<QByteArray(int round)> appendingRound(const QByteArray& path, const QByteArray& bytes);

// A child's round that takes a lease of `type` (F_RDLCK or F_WRLCK) on the
// file at `path`, as another program (a file server, say) does, and holds
// it for as long as the child runs, the signal that asks it to let go
// ignored: "leased", or why not.
std::function<QByteArray(int round)> leasingRound(const QByteArray& path, int type);

// A child's rounds of a program that writes into the file at `path`
// through a shared mapping it keeps for as long as the child runs: the
// first round maps the file and makes its page dirty, so that later writes
// into that page move no change time ("mapped"); each later one waits
// `delay`, then writes `bytes` at `at` ("written"); "failed" where not.
std::function<QByteArray(int round)> mappedWriteRound(const QByteArray& path, qint64 at, const QByteArray& bytes,
                                                      std::chrono::milliseconds delay = {});
