#pragma once

#include "ProcessesInStep.h"

#include <QProcess>
#include <QString>

#include <memory>

// Another program that holds a lock on a whole file for as long as it runs:
// the flock command, with a lock of flock(2)'s, or a child process with a
// lock of fcntl's (F_SETLK, its process's own); exclusive (a write lock) or
// shared (a read lock).
class LockingProgram {
public:
    enum class Kind { Flock, Fcntl };
    LockingProgram(const QString& path, Kind kind, bool exclusive);
    ~LockingProgram() { letGo(); }
    LockingProgram(const LockingProgram&) = delete;
    LockingProgram& operator=(const LockingProgram&) = delete;

    // Whether it took the lock; where not, the test failed saying why.
    bool locked() const { return m_locked; }
    // Ends the program, and with it the lock.
    void letGo();

private:
    QProcess m_flock;
    std::unique_ptr<ProcessesInStep> m_child;
    bool m_locked = false;
};
