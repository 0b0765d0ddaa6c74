#include "app/App.h"
#include "app/FileTypes.h"
#include "app/Pictures.h"
#include "app/SingleInstance.h"

#include "ui/main/MenuBar1.h"
#include "ui/main/Window1Factory.h"

#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Without a display Qt would abort; say how to run the editor instead.
bool hasDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

const char kUsage[] =
    "Usage: zonaris [file-or-folder...]\n"
    "Opens the editor of multisampled instruments, with each SFZ, EXS24 or WAV/FLAC file\n"
    "or folder of samples given; an editor already running for this user takes them.\n"
    "\n"
    "  -h, --help  print this and stop\n"
    "\n"
    "Qt's own options are taken as well (-platform offscreen, without a display).\n";

} // namespace

int main(int argc, char** argv)
{
    if (asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!hasDisplay(argc, argv)) {
        std::fputs("zonaris: no display found; run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen\n", stderr);
        return 1;
    }

    FileTypes::_Initialize();
    App app(argc, argv);

    const QStringList documents = app.arguments().mid(1);

    // A running editor takes the documents and comes to the front.
    SingleInstance instance;
    if (instance.handOver(documents))
        return 0;
    instance.listen();
    // The one menu bar, built before any window; the main window takes it.
    MenuBar1::instance();
    app.acceptHandOvers(instance);

    app.setWindowIcon(QIcon(Pictures::Zonaris_v1_64x64()));
    app.setMainWindowFactory(makeWindow1Factory(app));
    app.startUp(documents);
    return app.exec();
}
