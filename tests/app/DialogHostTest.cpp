#include "app/DialogHost.h"

#include "QtPrint.h"
#include "WhenModalShows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

void whenBoxShows(std::function<void(QMessageBox*)> act)
{
    whenModalShows<QMessageBox>(std::move(act));
}

QStringList visibleCaptions(QMessageBox* box)
{
    QStringList captions;
    for (QAbstractButton* b : box->buttons())
        if (!b->isHidden())
            captions << b->text();
    return captions;
}

TEST(DialogHost, QuestionShowsTheCallersButtonsAndReturnsThePressedOne)
{
    DialogHost host;
    QStringList seen;
    QString text;
    whenBoxShows([&](QMessageBox* box) {
        seen = visibleCaptions(box);
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String("No"))
                b->click();
    });
    EXPECT_EQ(host.ask(QStringLiteral("Delete it?"), {QStringLiteral("Yes"), QStringLiteral("No")}), 1);
    EXPECT_EQ(text, QStringLiteral("Delete it?"));
    EXPECT_EQ(seen, (QStringList{"Yes", "No"}));

    whenBoxShows([](QMessageBox* box) { box->defaultButton()->click(); });
    EXPECT_EQ(host.ask(QStringLiteral("Go?"), {QStringLiteral("Go"), QStringLiteral("Stay"), QStringLiteral("Wait")}),
              0);
}

TEST(DialogHost, EscapeAndCloseCancel)
{
    DialogHost host;
    whenBoxShows([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(host.ask(QStringLiteral("Delete it?"), {QStringLiteral("Delete"), QStringLiteral("Keep")}), -1);

    whenBoxShows([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(host.ask(QStringLiteral("Delete it?"), {QStringLiteral("Delete")}), -1);
}

TEST(DialogHost, MessageHasOneOkButton)
{
    DialogHost host;
    QStringList seen;
    whenBoxShows([&](QMessageBox* box) {
        seen = visibleCaptions(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    host.showMessage(QStringLiteral("Done."));
    EXPECT_EQ(seen, QStringList{"OK"});
}

// A list of many files or zones, in the explanation or in the text itself,
// shows its first lines and how many more; the whole list is in the details,
// selectable and scrolling, and the box fits on the screen.
TEST(DialogHost, LongListsShowTheirFirstLinesAndTheRestInTheDetails)
{
    QStringList paths;
    for (int i = 0; i < 15000; ++i)
        paths << QStringLiteral("/library/Piano/sample %1.wav").arg(i, 5, 10, QLatin1Char('0'));
    const QString manyLines = paths.join(u'\n');
    const QString oneLongLine =
        paths.join(QStringLiteral(", ")) + QStringLiteral(" -> x.wav (several files, one new name)");
    const QString shortList = paths.mid(0, 3).join(u'\n');
    const struct {
        const char* what;
        QString text, explanation;
        bool asked;
        int shownLines;   // of the shortened part
        QString lastLine; // shown
    } cases[] = {
        {"many lines", QStringLiteral("The root keys were not written into 15000 files."), manyLines, false, 21,
         QStringLiteral("and 14980 more")},
        {"one long line", QStringLiteral("Nothing was renamed: some new names clash."), oneLongLine, false, 1, {}},
        {"list in the text", QStringLiteral("The following zones have been deleted from this group: \r\n") + manyLines,
         {}, true, 21, QStringLiteral("and 14981 more")},
        {"short list", QStringLiteral("Some sample files were not renamed."), shortList, false, 3, paths[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHost host;
        QString text, informative, details;
        int height = 0;
        bool selectable = false;
        whenBoxShows([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            details = box->detailedText();
            height = box->sizeHint().height();
            if (auto* edit = box->findChild<QTextEdit*>())
                selectable = edit->isReadOnly() && (edit->textInteractionFlags() & Qt::TextSelectableByMouse);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        if (c.asked)
            host.ask(c.text, {QStringLiteral("OK")}, c.explanation);
        else
            host.showMessage(c.text, c.explanation);
        const QString full = c.explanation.isEmpty() ? c.text : c.explanation;
        const QString shown = c.explanation.isEmpty() ? text : informative;
        const QStringList lines = shown.split(QRegularExpression(QStringLiteral("\r\n|\n")));
        EXPECT_EQ(lines.size(), c.shownLines);
        if (!c.lastLine.isEmpty()) {
            EXPECT_EQ(lines.last(), c.lastLine);
        }
        for (const QString& line : lines)
            EXPECT_LE(line.size(), 200);
        if (c.shownLines == 3) { // nothing to cut: as it was given, no details
            EXPECT_EQ(shown, full);
            EXPECT_EQ(text, c.text);
            EXPECT_TRUE(details.isEmpty());
            continue;
        }
        EXPECT_TRUE(shown.startsWith(c.explanation.isEmpty() ? QStringLiteral("The following") : paths[0]));
        if (!c.explanation.isEmpty()) {
            EXPECT_EQ(text, c.text); // the message itself as it stands
        }
        // The details hold the whole message: its text and its explanation.
        const QString whole = c.explanation.isEmpty() ? c.text : c.text + QStringLiteral("\n\n") + c.explanation;
        EXPECT_EQ(details, QString(whole).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_TRUE(selectable);
        EXPECT_LT(height, 600);
    }
}

// Only the lines of a list (names, paths) are shortened: a sentence, however
// long, and the message's own first line are shown whole. Whenever a line is
// shortened, the details hold the whole message, sentence and list, also
// when the list is short.
TEST(DialogHost, SentencesAreShownWholeAndOnlyListLinesShortened)
{
    const QString warning = QStringLiteral(
        "Some sample names, folders, extra opcode texts, groups or zones cannot be written so that the SFZ file "
        "reads them back. The file is written, but these will not open as they are now:");
    const QString shortNames = QStringLiteral("\"a.wav \" (begins or ends with a blank, which SFZ files drop)\n"
                                              "\"b\tc.wav\" (holds a tab)");
    const QString longName = QStringLiteral("\"/library/") + QString(200, u'x') +
                             QStringLiteral(".wav \" (begins or ends with a blank, which SFZ files drop)");
    const QString longSentence = QStringLiteral(
        "All SFZ parameters that are not directly supported by this editor will be removed from the file. If you "
        "are unsure, save the file under a new filename after executing this function and check the result in your "
        "sampler!");
    const QString paragraphs = QStringLiteral(
        "Sorry, the same file name x.wav is used for different files!\n\nThis function copies all samples into a "
        "common folder and would therefore overwrite the two files with a single file in the new folder. Please "
        "rename one of the sample files and change the mapping so that they can be copied into a common folder!");
    const QString namedFirstLine = QStringLiteral("There is a problem with fine tuning in your file: /library/") +
                                   QString(200, u'y') + QStringLiteral(".wav\n\nPlease check the value manually.");
    const struct {
        const char* what;
        QString text, explanation;
        bool listLineCut; // the explanation's last line
    } cases[] = {
        {"a long warning over a short list", warning, shortNames, false},
        {"a long warning over a list with a long line", warning, shortNames + u'\n' + longName, true},
        {"a long sentence as the explanation", QStringLiteral("Remove them?"), longSentence, false},
        {"paragraphs of long sentences", paragraphs, {}, false},
        {"the message's first line, whatever its end", namedFirstLine, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHost host;
        QString text, informative, details;
        whenBoxShows([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            details = box->detailedText();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        host.showMessage(c.text, c.explanation);
        EXPECT_EQ(text, c.text);
        if (!c.listLineCut) {
            EXPECT_EQ(informative, c.explanation);
            EXPECT_TRUE(details.isEmpty());
            continue;
        }
        const QStringList shown = informative.split(u'\n');
        const QStringList given = c.explanation.split(u'\n');
        ASSERT_EQ(shown.size(), given.size());
        EXPECT_EQ(shown.mid(0, shown.size() - 1), given.mid(0, given.size() - 1));
        EXPECT_LE(shown.last().size(), 200);
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("\"/library/xxx")));
        EXPECT_EQ(details, c.text + QStringLiteral("\n\n") + c.explanation);
    }
}

// A list line of more than 160 characters is cut to 160 at most, the mark
// " … " included: between whole words where no opcode item goes, else
// between whole items, else between whole words, as near a head of 104
// and a tail of 53 as they allow; a word longer than that keeps its first
// 104 and its last 53. A line that ends as a sentence does, blanks behind it
// aside, is never cut. The same below the message's first line as in the
// explanation.
TEST(DialogHost, AListLineLongerThan160CharactersKeepsItsHeadAndTail)
{
    const QString cut = QStringLiteral(" \u2026 ");
    const QString head(104, u'h'), tail(53, u't'), sentence(170, u's');
    // "x:" and 30 items of 10 characters: the plain cut would fall inside
    // the tenth item.
    QStringList items;
    for (int i = 0; i < 30; ++i)
        items << QStringLiteral("op%1=value").arg(i, 2, 10, QChar(u'0'));
    const QString itemLine = QStringLiteral("x: ") + items.join(u' ');
    const QString longItem = QStringLiteral("x: op=") + QString(200, u'v');
    // A line of the export's message, 162 characters, where the plain cut
    // would fall inside "set_hdcc20=0.5,".
    const QString value = QStringLiteral("set_hdcc20=0.5,");
    const QString exported = QStringLiteral("Pedal down, zone 12 \"%1.wav\": %2 on which its group's range of "
                                            "controller 20 depends")
                                 .arg(QString(67, u'p'), value);
    // The long name goes whole: a cut taking out no item wins.
    const QString exportedShown = QStringLiteral("Pedal down, zone 12") + cut + exported.mid(exported.indexOf(value));
    // Words of prose: the cut falls between two of them.
    QStringList words;
    for (int i = 0; i < 30; ++i)
        words << QStringLiteral("word%1").arg(i, 2, 10, QChar(u'0'));
    const QString prose = words.join(u' '); // 209 characters, words of 6 at every 7th
    // One word of characters that each take two code units (outside the
    // BMP, or a letter with its accent) behind one that takes one: the
    // plain cut would fall inside a character on either side.
    const QString piano = u'h' + QString::fromUtf16(u"\U0001F3B9").repeated(100);
    const QString accented = u'h' + QStringLiteral("e\u0301").repeated(100);
    const struct {
        const char* what;
        QString line, shown;
    } cases[] = {
        {"160 characters", QString(160, u'p'), QString(160, u'p')},
        {"161 characters", head + QString(4, u'm') + tail, head + cut + tail},
        {"162 characters", head + QString(5, u'm') + tail, head + cut + tail},
        {"160 characters before a CRLF", QString(160, u'p') + QStringLiteral("\r\nb.wav"),
         QString(160, u'p') + QStringLiteral("\r\nb.wav")},
        {"a path and its reason", QStringLiteral("/library/Piano/") + QString(150, u'p') +
                                      QStringLiteral(".wav -> x.wav (another file has this name)"),
         QStringLiteral("/library/Piano/") + QString(89, u'p') + cut + QString(11, u'p') +
             QStringLiteral(".wav -> x.wav (another file has this name)")},
        {"a colon", sentence + u':', sentence + u':'},
        {"a full stop", sentence + u'.', sentence + u'.'},
        {"an exclamation mark", sentence + u'!', sentence + u'!'},
        {"a question mark", sentence + u'?', sentence + u'?'},
        {"a full stop before blanks", sentence + QStringLiteral(".  "), sentence + QStringLiteral(".  ")},
        {"a semicolon", sentence + u';', QString(104, u's') + cut + QString(52, u's') + u';'},
        {"blanks only", QString(170, u' '), QString(104, u' ') + cut + QString(53, u' ')},
        {"opcode items: whole ones on either side", itemLine,
         QStringLiteral("x: ") + items.mid(0, 9).join(u' ') + cut + items.mid(25).join(u' ')},
        {"one item longer than the line", longItem, longItem.left(104) + cut + longItem.right(53)},
        {"a line of the export's message: its item stays whole", exported, exportedShown},
        {"words of prose", prose, words.mid(0, 15).join(u' ') + cut + words.mid(23).join(u' ')},
        // Tabs part words and items as blanks do.
        {"words of prose between tabs", words.join(u'\t'),
         words.mid(0, 15).join(u'\t') + cut + words.mid(23).join(u'\t')},
        {"opcode items between tabs", QStringLiteral("x:\t") + items.join(u'\t'),
         QStringLiteral("x:\t") + items.mid(0, 9).join(u'\t') + cut + items.mid(25).join(u'\t')},
        {"a word of characters outside the BMP", piano, piano.left(103) + cut + piano.mid(149)},
        {"a word of accented letters", accented, accented.left(103) + cut + accented.mid(149)},
    };
    const QString heading = QStringLiteral("Some sample files were not renamed.");
    for (const auto& c : cases) {
        // A cut line is never longer than the line, nor than 160 characters.
        if (c.shown != c.line) {
            EXPECT_LE(c.shown.size(), std::min<qsizetype>(160, c.line.size() - 1)) << c.what;
        }
        for (const bool inText : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inText ? " in the text" : " in the explanation"));
            const QString text = inText ? heading + u'\n' + c.line : heading;
            const QString explanation = inText ? QString() : c.line;
            DialogHost host;
            QString shown, details;
            whenBoxShows([&](QMessageBox* box) {
                shown = inText ? box->text() : box->informativeText();
                details = box->detailedText();
                QTest::keyClick(box, Qt::Key_Escape);
            });
            host.showMessage(text, explanation);
            EXPECT_EQ(shown, inText ? heading + u'\n' + c.shown : c.shown);
            const QString whole = inText ? text : text + QStringLiteral("\n\n") + explanation;
            EXPECT_EQ(details, c.shown == c.line ? QString() : whole);
        }
    }
}

} // namespace

namespace {

void whenFileDialogShows(std::function<void(QFileDialog*)> act)
{
    whenModalShows<QFileDialog>(std::move(act));
}

} // namespace

TEST(DialogHost, FileDialogsOpenInTheFolderOfTheLastChosenFile)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    DialogHost host;

    QString shownIn;
    whenFileDialogShows([&](QFileDialog* dialog) {
        dialog->selectFile(first.filePath(QStringLiteral("piano.sfz")));
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
    });
    EXPECT_EQ(host.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("piano.sfz"), {}),
              first.filePath(QStringLiteral("piano.sfz")));

    whenFileDialogShows([&](QFileDialog* dialog) {
        shownIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_TRUE(host.chooseOpenFiles(QStringLiteral("Open"), {}, false).isEmpty());
    EXPECT_EQ(shownIn, QDir(first.path()).absolutePath());

    // A cancelled dialog leaves the folder; a chosen file moves it.
    QFile made(second.filePath(QStringLiteral("a.wav")));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    whenFileDialogShows([&](QFileDialog* dialog) {
        dialog->selectFile(made.fileName());
        static_cast<QDialog*>(dialog)->accept(); // as the Save or Open button does
    });
    EXPECT_EQ(host.chooseOpenFiles(QStringLiteral("Open"), {}, true), QStringList{made.fileName()});
    whenFileDialogShows([&](QFileDialog* dialog) {
        shownIn = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_TRUE(host.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("x.sfz"), {}).isEmpty());
    EXPECT_EQ(shownIn, QDir(second.path()).absolutePath());
}

// A suggestion with a folder (the document's own file) starts the save
// dialog there, whatever folder the last choice was in.
TEST(DialogHost, ASaveDialogStartsInTheFolderOfTheSuggestedFile)
{
    QTemporaryDir last;
    QTemporaryDir document;
    ASSERT_TRUE(last.isValid() && document.isValid());
    DialogHost host;
    whenFileDialogShows([&](QFileDialog* dialog) {
        dialog->selectFile(last.filePath(QStringLiteral("x.sfz")));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_FALSE(host.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("x.sfz"), {}).isEmpty());

    QString shownIn;
    QStringList selected;
    whenFileDialogShows([&](QFileDialog* dialog) {
        shownIn = dialog->directory().absolutePath();
        selected = dialog->selectedFiles();
        dialog->reject();
    });
    const QString file = document.filePath(QStringLiteral("other.sfz"));
    EXPECT_TRUE(host.chooseSaveFile(QStringLiteral("Save"), file, {}).isEmpty());
    EXPECT_EQ(shownIn, QDir(document.path()).absolutePath());
    EXPECT_EQ(selected, QStringList{file});
}

namespace {

// The names of the files in a folder that were opened or read since the
// last take(), seen through inotify.
class FilesOpenedIn {
public:
    explicit FilesOpenedIn(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FilesOpenedIn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FilesOpenedIn(const FilesOpenedIn&) = delete;
    FilesOpenedIn& operator=(const FilesOpenedIn&) = delete;

    bool watching() const { return m_fd >= 0; }
    QStringList take()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && (e->mask & IN_ISDIR) == 0)
                    names << QString::fromLocal8Bit(e->name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        names.removeDuplicates();
        return names;
    }

private:
    int m_fd;
};

} // namespace

// A file dialog lists a folder by the names in it: no file of it is opened,
// so a folder of thousands of samples lists at once, and a file whose read
// blocks (as the kernel's log under /proc does) cannot hang the editor.
TEST(DialogHost, FileDialogsListAFolderWithoutOpeningItsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList names{"a.wav", "b.sfz", "c.exs", "readme", "d.dspreset", "e.flac"};
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF\x24\0\0\0WAVEfmt <region> sample=x.wav\n", 38);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Samples")));
    FilesOpenedIn opened(dir.path());
    ASSERT_TRUE(opened.watching());

    DialogHost host;
    const auto listThenCancel = [&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path()); // as a person goes to the folder
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const bool filesToo = dialog->fileMode() != QFileDialog::Directory;
        const int rows = filesToo ? int(names.size()) + 1 : 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == rows; }, 5000));
        QTest::qWait(300); // the details of the rows come after them
        dialog->reject();
    };
    whenFileDialogShows(listThenCancel);
    EXPECT_TRUE(host.chooseOpenFiles(QStringLiteral("Open"), {}, false).isEmpty());
    EXPECT_EQ(opened.take(), QStringList()) << "open";
    whenFileDialogShows(listThenCancel);
    EXPECT_TRUE(host.chooseOpenFiles(QStringLiteral("Open"), {}, true).isEmpty());
    EXPECT_EQ(opened.take(), QStringList()) << "open several";
    whenFileDialogShows(listThenCancel);
    EXPECT_TRUE(host.chooseSaveFile(QStringLiteral("Save"), QStringLiteral("x.sfz"), {}).isEmpty());
    EXPECT_EQ(opened.take(), QStringList()) << "save";
    whenFileDialogShows(listThenCancel);
    EXPECT_TRUE(host.chooseFolder(QStringLiteral("Folder"), dir.path()).isEmpty());
    EXPECT_EQ(opened.take(), QStringList()) << "folder";
}
