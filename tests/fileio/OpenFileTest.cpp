#include "fileio/FileIo.h"
#include "fileio/Reasons.h"

#include "FileSeams.h"
#include "OpenWatch.h"
#include "ProcUnmounted.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace {

struct OpenFileTest : ::testing::Test {
    QTemporaryDir dir;

    QByteArray path(const char* name) const { return QFile::encodeName(dir.filePath(QString::fromUtf8(name))); }
    void put(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
};

// Another program that waits in its open of a pipe for a writer to come.
class BlockedReader {
public:
    // `pipe` is where it opens the pipe, `endsAt` where the pipe is when the
    // test is over, to let the reader go.
    BlockedReader(const QByteArray& pipe, QByteArray endsAt) : m_endsAt(std::move(endsAt))
    {
        m_thread = std::thread([this, pipe] {
            const fileio::UniqueFd fd(::open(pipe.constData(), O_RDONLY | O_CLOEXEC));
            m_released = true;
        });
        // Time to reach the open and wait in it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~BlockedReader()
    {
        if (!m_released) {
            const fileio::UniqueFd writer(::open(m_endsAt.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        }
        m_thread.join();
    }
    bool released() const { return m_released; }

private:
    QByteArray m_endsAt;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// Without /proc the file looked at cannot be opened as it was looked at:
// whatever another program puts at the name after the look, nothing is
// opened, a reader waiting on a pipe put there is not let go, and the
// refusal says why.
TEST_F(OpenFileTest, WithoutProcNothingIsOpenedWhateverTheNameReachesByThen)
{
    const QByteArray file = path("a.wav");
    const QByteArray other = path("other");
    struct Case {
        const char* what;
        std::function<int()> make; // `other`, put at the name after the look; none: the file stays
    };
    const Case cases[] = {
        {"a pipe", [&] { return ::mkfifo(other.constData(), 0666); }},
        {"a device", [&] { return ::mknod(other.constData(), S_IFCHR | 0666, makedev(1, 3)); }}, // /dev/null's
        {"the file itself", nullptr},
    };
    for (const Case& c : cases) {
        const char* what = c.what;
        const std::function<int()>& make = c.make;
        for (const int flags : {O_RDONLY, O_RDWR}) {
            SCOPED_TRACE(::testing::Message() << what << (flags == O_RDWR ? ", read-write" : ", read-only"));
            put("a.wav", "RIFF");
            ::unlink(other.constData());
            if (make && make() != 0) {
                if (errno != EPERM) // only root may make a device
                    ADD_FAILURE() << "cannot make " << what << ": " << std::strerror(errno);
                continue;
            }
            const bool isPipe = std::strcmp(what, "a pipe") == 0;
            std::optional<BlockedReader> reader;
            if (isPipe)
                reader.emplace(other, file);
            OpenWatch watch(QFile::decodeName(make ? other : file));
            ASSERT_TRUE(watch.watching());
            int acts = 0;
            const WithoutProc noProc([&](const QByteArray&) {
                if (acts++ == 0 && make) {
                    ASSERT_EQ(::rename(other.constData(), file.constData()), 0);
                }
            });
            struct stat st {};
            int error = 0;
            const fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, file.constData(), flags, st, error);
            EXPECT_FALSE(fd.valid());
            EXPECT_EQ(error, fileio::kNoSafeOpen);
            EXPECT_EQ(acts, 1);
            EXPECT_EQ(watch.opens(), 0) << "opened";
            if (reader) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                EXPECT_FALSE(reader->released()) << "the reader waiting on the pipe was let go";
                reader.reset();
            }
            ::unlink(file.constData());
        }
    }
}

// The real thing, as root: /proc unmounted in a mount namespace of a child's
// own, where openFile opens no file and says why.
TEST_F(OpenFileTest, WithProcUnmountedAFileIsRefusedAndNotOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can unmount /proc in a namespace of its own";
    put("a.wav", "RIFF");
    const QByteArray file = path("a.wav");
    EXPECT_HOLDS_WITH_PROC_UNMOUNTED(
        "the file was opened, or refused for another reason",
        [&] {
            struct stat st {};
            int error = 0;
            const fileio::UniqueFd fd = fileio::openFile(AT_FDCWD, file.constData(), O_RDWR, st, error);
            return !fd.valid() && error == fileio::kNoSafeOpen;
        });
}

} // namespace
