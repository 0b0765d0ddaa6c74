#include "app/SingleInstance.h"

#include "AnotherUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString testServerName()
{
    return QStringLiteral("zonaris-test-%1").arg(QCoreApplication::applicationPid());
}

// The second start runs on its own thread, as it would in its own process,
// while the first one's event loop answers.
bool handOverFromSecondStart(const QStringList& files, const QString& name = testServerName())
{
    auto result = std::async(std::launch::async, [files, name] {
        SingleInstance second(name);
        return second.handOver(files, 2000);
    });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

TEST(SingleInstance, SecondStartHandsItsFileToTheFirst)
{
    SingleInstance first(testServerName());
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::documentsReceived);

    EXPECT_TRUE(handOverFromSecondStart({QStringLiteral("Kit.sfz")}));
    if (received.isEmpty()) {
        ASSERT_TRUE(received.wait(2000));
    }
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toStringList(),
              QStringList{QDir::current().absoluteFilePath(QStringLiteral("Kit.sfz"))});

    // A start without files only brings the editor to the front.
    EXPECT_TRUE(handOverFromSecondStart({}));
    if (received.size() < 2) {
        ASSERT_TRUE(received.wait(2000));
    }
    EXPECT_TRUE(received.last().first().toStringList().isEmpty());
}

TEST(SingleInstance, WithoutARunningEditorNothingIsHandedOver)
{
    SingleInstance lone(testServerName() + QStringLiteral("-none"));
    EXPECT_FALSE(lone.handOver({QStringLiteral("Kit.sfz")}, 200));
    EXPECT_TRUE(lone.listen()); // and it becomes the running editor
    EXPECT_TRUE(lone.isListening());
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
    return address;
}

// A listening socket that never answers; chowned, it stands for one that
// another user planted.
struct PlantedSocket {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    explicit PlantedSocket(const QString& path, uid_t owner = ::getuid(), bool listening = true)
    {
        const sockaddr_un address = addressOf(path);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path.toStdString();
        if (listening) {
            EXPECT_EQ(::listen(fd, 4), 0);
        }
        EXPECT_EQ(::chown(address.sun_path, owner, owner), 0);
        if (!listening) { // what a crashed editor leaves
            ::close(fd);
            fd = -1;
        }
    }
    ~PlantedSocket() { ::close(fd); }
    // Whether a start connected, and so could have sent it a path.
    bool wasReached() const
    {
        const int connection = ::accept(fd, nullptr, nullptr);
        ::close(connection);
        return connection >= 0;
    }
};

// The temporary and runtime folders of this process point into a folder of
// the test, so nothing is planted where other users or runs would meet it.
class SingleInstancePlaces : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString tmp = root.filePath(QStringLiteral("tmp"));
    QString run = root.filePath(QStringLiteral("run"));
    QString ownTmpFolder = tmp + QStringLiteral("/zonaris-") + QString::number(::getuid());
    QByteArray savedTmp = qgetenv("TMPDIR");
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");

    void SetUp() override
    {
        ASSERT_EQ(::mkdir(QFile::encodeName(tmp).constData(), 0700), 0);
        ::chmod(QFile::encodeName(tmp).constData(), 01777); // like /tmp
        ASSERT_EQ(::mkdir(QFile::encodeName(run).constData(), 0700), 0);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    }
    void TearDown() override
    {
        restore("TMPDIR", savedTmp);
        restore("XDG_RUNTIME_DIR", savedRuntime);
    }
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
};

TEST_F(SingleInstancePlaces, SocketsOfOtherUsersAreNeverHandedAFile)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make a socket owned by another user";
    // The old name in the shared temporary folder, and the new places.
    PlantedSocket oldName(tmp + QStringLiteral("/zonaris-editor-") + QString::number(::getuid()), kAnotherUser);
    for (bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "runtime folder" : "temporary folder");
        if (!runtime)
            qunsetenv("XDG_RUNTIME_DIR");
        PlantedSocket planted(SingleInstance::defaultServerName(), kAnotherUser);
        SingleInstance start;
        EXPECT_FALSE(start.handOver({QStringLiteral("private.sfz")}, 300));
        EXPECT_FALSE(oldName.wasReached());
        EXPECT_FALSE(planted.wasReached());
        EXPECT_TRUE(start.listen()); // it opens its file and answers later starts itself
    }

    // A socket file of the user with someone else listening on it: that
    // listener answers at once, as a running editor would.
    ::chmod(QFile::encodeName(root.path()).constData(), 0711);
    const QString open = tmp + QStringLiteral("/open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    const QString path = open + QStringLiteral("/zonaris-editor");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!becomeAnotherUser())
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(path);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        for (;;) {
            const int connection = ::accept(fd, nullptr, nullptr);
            if (connection >= 0)
                (void)!::write(connection, "k", 1);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const bool ownFile = listening && ::chown(QFile::encodeName(path).constData(), ::getuid(), ::getgid()) == 0;
    if (ownFile) {
        EXPECT_FALSE(SingleInstance(path).handOver({QStringLiteral("private.sfz")}, 300));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(ownFile);
}

TEST_F(SingleInstancePlaces, AStartPassesADeadOrHungEditorOfItsOwnAndTakesOver)
{
    for (bool hung : {false, true}) {
        SCOPED_TRACE(hung ? "hung" : "crashed");
        const PlantedSocket own(SingleInstance::defaultServerName(), ::getuid(), hung);
        SingleInstance start;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(start.handOver({QStringLiteral("Kit.sfz")}, 300));
        EXPECT_LT(clock.elapsed(), 2000);
        if (hung) {
            EXPECT_TRUE(own.wasReached());
        }
        EXPECT_TRUE(start.listen());
    }
}

TEST_F(SingleInstancePlaces, TheRunningEditorIsFoundInItsOwnFolder)
{
    for (bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "runtime folder" : "temporary folder");
        if (!runtime)
            qunsetenv("XDG_RUNTIME_DIR");
        SingleInstance first;
        ASSERT_TRUE(first.listen());
        QSignalSpy received(&first, &SingleInstance::documentsReceived);
        EXPECT_TRUE(handOverFromSecondStart({QStringLiteral("Kit.sfz")}, SingleInstance::defaultServerName()));
        if (received.isEmpty()) {
            EXPECT_TRUE(received.wait(2000));
        }
    }
}

TEST_F(SingleInstancePlaces, FoldersOthersCanReachAreNotUsed)
{
    const bool asRoot = ::getuid() == 0;
    const QString inTmp = ownTmpFolder + QStringLiteral("/zonaris-editor");
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    constexpr mode_t absent = 0, link = 1;
    struct Case {
        const char* what;
        bool runtime; // else the folder in the temporary folder is set up
        mode_t mode;
        bool foreign;
        bool used;
    };
    const Case cases[] = {
        {"runtime folder of the user", true, 0700, false, true},
        {"runtime folder others may read", true, 0755, false, true},
        {"runtime folder the group may write", true, 0770, false, false},
        {"runtime folder others may write", true, 0703, false, false},
        {"runtime folder of someone else", true, 0700, true, false},
        {"runtime folder through a link", true, link, false, false},
        {"temporary folder not made yet", false, absent, false, true},
        {"temporary folder of the user", false, 0700, false, true},
        {"temporary folder others may read", false, 0755, false, false},
        {"temporary folder of someone else", false, 0700, true, false},
        {"temporary folder through a link", false, link, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign && !asRoot)
            continue;
        const QString folder = c.runtime ? run + QStringLiteral("-case") : ownTmpFolder;
        const QByteArray name = QFile::encodeName(folder);
        if (c.mode == link) {
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), name.constData()), 0);
        } else if (c.mode != absent) {
            ASSERT_EQ(::mkdir(name.constData(), c.mode), 0);
            ::chmod(name.constData(), c.mode);
            if (c.foreign) {
                ASSERT_EQ(::chown(name.constData(), kAnotherUser, kAnotherUser), 0);
            }
        }
        if (c.runtime)
            qputenv("XDG_RUNTIME_DIR", name);
        else
            qunsetenv("XDG_RUNTIME_DIR");

        const QString expected = c.used ? folder + QStringLiteral("/zonaris-editor") : c.runtime ? inTmp : QString();
        EXPECT_EQ(SingleInstance::defaultServerName(), expected);
        struct stat st {};
        ASSERT_EQ(::lstat(name.constData(), &st), 0);
        if (c.mode == link)
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        else // made private, or left as it was
            EXPECT_EQ(st.st_mode & 07777, c.mode == absent ? 0700 : c.mode);
        if (!c.runtime && !c.used) { // no hand-over at all
            SingleInstance start;
            EXPECT_FALSE(start.handOver({QStringLiteral("Kit.sfz")}, 300));
            EXPECT_FALSE(start.listen());
        }
        for (const QString& made : {folder, ownTmpFolder})
            if (!QFile::remove(made))
                QDir(made).removeRecursively();
    }
}

} // namespace
