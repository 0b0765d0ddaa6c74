#include "fileio/WriteLease.h"

#include <fcntl.h>

#include <csignal>

namespace fileio {

WriteLease::WriteLease(int fd, int refused) : m_fd(fd)
{
    if (refused) {
        m_error = refused;
        return;
    }
    m_signal = ::fcntl(fd, F_GETSIG);
    if (m_signal < 0 || ::fcntl(fd, F_SETSIG, SIGURG) != 0) {
        m_error = errno;
        m_signal = -1;
        return;
    }
    m_error = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno;
}

WriteLease::~WriteLease()
{
    if (m_error == 0)
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    if (m_signal >= 0)
        ::fcntl(m_fd, F_SETSIG, m_signal);
}

} // namespace fileio
