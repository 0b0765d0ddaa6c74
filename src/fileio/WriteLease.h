#pragma once

#include <cerrno>

// A write lease on an open file for one short step: the system grants it
// only where no other open file of it exists, and while it is held, another
// program's open of the file waits until it is let go. So no other program
// can write into the file meanwhile, whether or not it takes locks. A lease
// broken by such an open signals this process, with SIGIO unless told
// otherwise, which would end it: for that moment the signal is SIGURG,
// which the process leaves to its default, ignored. Where the system grants
// no lease (another owner's file, a file system that knows none), nothing
// fences the file off: `refused` stands in for that in tests.
namespace fileio {

class WriteLease {
public:
    WriteLease(int fd, int refused);
    ~WriteLease();
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    // Refused because another open file of it exists, of this process or
    // another: whoever holds it may write into the file at any moment.
    bool sharedWithAnother() const { return m_error == EAGAIN; }
    // Not held: 0 while it is, else why the system refused it.
    int refusal() const { return m_error; }

private:
    int m_fd;
    int m_signal = -1;
    int m_error = 0;
};

} // namespace fileio
