/*
 * Drives the update window through whole checks against a local HTTPS server and compares its
 * labels, buttons and notes with the expected texts. A typical test sets the server's status and
 * body, calls check and asserts at once, because Init returns when the run has ended. Window and
 * server share one thread, so Init has to keep events running while it waits. The fixture swaps
 * the window's URL opener and message box for lambdas that fill opened and messages, which the
 * tests then inspect.
 */
#include "QtPrint.h"
#include "TestHttpsServer.h"

#include "update/VersionInfoScrambler.h"
#include "update/wndwUpdateMe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same text is expected for a failed transport, an unusable answer and a refused version, so
// it does not tell which of them happened.
const char kNoInfo[] = "There is currently no newer version or the service is not available.";

// The local static runs openssl on first use and keeps one set of certificates for the whole
// process.
TestCertificates& certificates()
{
    static TestCertificates certs;
    return certs;
}

// Turns records written in plain text into the scrambled body that the window reads.
QByteArray published(const QString& plain)
{
    return VersionInfoScrambler::simpleEncryptText(plain, true).toUtf8();
}

// A window that trusts the test authority and records what it would open.
class UpdateCheck : public ::testing::Test {
protected:
    std::unique_ptr<TestHttpsServer> server;
    // Does not own the window, so tests delete the old one before making another. It turns null if
    // the window deletes itself.
    QPointer<wndwUpdateMe> window;
    QList<QUrl> opened;
    QStringList messages;

    void SetUp() override
    {
        // A failure here skips the test body but still runs TearDown, where a null window and
        // server do no harm.
        ASSERT_TRUE(certificates().ok()) << certificates().error.toStdString();
        server = std::make_unique<TestHttpsServer>(certificates());
        ASSERT_GT(server->port(), 0);
        window = makeWindow(true);
    }
    void TearDown() override
    {
        // The window goes first, while the server and the lists its lambdas write to still exist.
        delete window.data();
        server.reset();
    }

    // The window has no parent, so the caller must delete it. Without trusting it keeps its own
    // TLS settings, which do not include the test authority.
    wndwUpdateMe* makeWindow(bool trusting)
    {
        auto* w = new wndwUpdateMe;
        if (trusting)
            w->MyConnection().setSslConfiguration(certificates().clientTrustingCa());
        w->urlOpener = [this](const QUrl& url) { opened << url; };
        w->messageBox = [this](const QString& text) { messages << text; };
        return w;
    }

    void check(const char* version = "0.7.08")
    {
        // The address is read from the current server, so a replaced server with another port is
        // picked up.
        window->Init(QStringLiteral("Zonaris"), QString::fromLatin1(version), server->url());
    }
};

} // namespace

TEST_F(UpdateCheck, ANewWindowShowsTheWaitingFormAndFollowsItsSize)
{
    wndwUpdateMe& w = *window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Software Update"));
    EXPECT_EQ(w.size(), QSize(620, 286));
    EXPECT_EQ(w.minimumSize(), QSize(620, 286));
    EXPECT_EQ(w.maximumSize(), QSize(800, 400));
    EXPECT_EQ(w.lblInfoBoldLine->text(), QStringLiteral("Please wait a moment."));
    EXPECT_EQ(w.lblInfoWithVersionNumbers->text(), QString());
    EXPECT_EQ(w.txtDisplayReleaseNotes->toPlainText(),
              QStringLiteral("Please wait a moment. Information on any available updates is currently being "
                             "downloaded...\n\nYou need an active internet connection for this to work."));
    EXPECT_TRUE(w.txtDisplayReleaseNotes->isReadOnly());
    EXPECT_FALSE(w.btnDownloadUpdate->isEnabled());
    EXPECT_TRUE(w.btnDownloadUpdate->isDefault());
    EXPECT_FALSE(w.btnGotoProductWebsite->isEnabled());
    EXPECT_EQ(w.btnAskMeLater->text(), QStringLiteral("Close"));
    EXPECT_EQ(w.btnAskMeLater->toolTip(), QStringLiteral("Close this window and do nothing..."));
    EXPECT_TRUE(w.ProgressWheel1->isHidden());
    EXPECT_EQ(w.btnDownloadUpdate->geometry(), QRect(455, 246, 145, 20));
    EXPECT_EQ(w.txtDisplayReleaseNotes->geometry(), QRect(107, 84, 493, 150));

    w.resize(700, 330);
    // Qt holds back the resize event of a hidden widget until it is shown, so the test sends one
    // itself.
    QResizeEvent e(QSize(700, 330), QSize(620, 286));
    QCoreApplication::sendEvent(&w, &e);
    // The window grew by 80 x 44: the notes go from 493 x 150 to 573 x 194, and the download
    // button moves from (455, 246) to (535, 290).
    EXPECT_EQ(w.txtDisplayReleaseNotes->geometry(), QRect(107, 84, 573, 194));
    EXPECT_EQ(w.btnDownloadUpdate->geometry(), QRect(535, 290, 145, 20));
    EXPECT_EQ(w.btnGotoProductWebsite->geometry(), QRect(338, 290, 185, 20));
    EXPECT_EQ(w.btnAskMeLater->geometry(), QRect(107, 290, 135, 20));
    EXPECT_EQ(w.lblInfoBoldLine->geometry(), QRect(110, 16, 586, 20));
    EXPECT_EQ(w.cnvsIconDisplay->geometry(), QRect(24, 24, 64, 64));
}

TEST_F(UpdateCheck, ANewerVersionIsOfferedWithItsNotesAndPages)
{
    // Of the two Zonaris records, 0.7.05 is older than the running 0.7.08 and 1.0 is newer. The
    // offer, notes and addresses must come from the second.
    server->body = published(QStringLiteral(
        "$APP$:Zonaris$VERMAC$:0.7.05$$APP$:Zonaris$VERMAC$:1.0$INFOMAC$:Faster <b>maps</b>$"
        "URLINFO$:https://zonaris.org/info$URLMAC$:https://zonaris.org/get/1.0$\r\n"));
    check();
    wndwUpdateMe& w = *window;
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.lblInfoBoldLine->text(), QStringLiteral("A new version of Zonaris is available!"));
    EXPECT_EQ(w.lblInfoWithVersionNumbers->text(),
              QStringLiteral("Zonaris 1.0 is now available - you have 0.7.08. Would you like to download it?"));
    EXPECT_EQ(w.lblInfoWithVersionNumbers->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.lblReleaseNotes->text(), QStringLiteral("Release Notes:"));
    // The <b> tags must stay visible as typed: notes from the server are shown as plain text, not
    // rendered.
    EXPECT_EQ(w.txtDisplayReleaseNotes->toPlainText(),
              QStringLiteral("Zonaris 1.0\n") + QString(62, u'-') +
                  QStringLiteral("\nFaster <b>maps</b>\n\n\n\nProduct Website: https://zonaris.org/info\n"
                                 "Download URL: https://zonaris.org/get/1.0\n"));
    EXPECT_TRUE(w.btnGotoProductWebsite->isEnabled());
    EXPECT_EQ(w.btnGotoProductWebsite->toolTip(), QStringLiteral("Visit https://zonaris.org/info"));
    EXPECT_TRUE(w.btnDownloadUpdate->isEnabled());
    EXPECT_EQ(w.btnDownloadUpdate->toolTip(), QStringLiteral("Download https://zonaris.org/get/1.0"));
    EXPECT_EQ(w.btnAskMeLater->text(), QStringLiteral("Ask Me Later"));
    EXPECT_TRUE(w.ProgressWheel1->isHidden());
    EXPECT_EQ(server->requests, 1);

    // A click on a disabled button does nothing, so this needs the enabled state asserted above.
    // It opens the URLMAC address and hides the window.
    w.btnDownloadUpdate->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://zonaris.org/get/1.0")));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UpdateCheck, TheLatestVersionNeedsStatus200AndARecordOfTheProduct)
{
    // The published version equals the 0.7.08 that check passes. The record has URLINFO but no
    // URLMAC, so only the website button can be enabled.
    const QByteArray ours = published(QStringLiteral("$APP$:Zonaris$VERMAC$:0.7.08$URLINFO$:https://zonaris.org/i$"));
    struct Case {
        int status;
        QByteArray body;
        bool latest;
    };
    // The later cases spoil one condition each: the status, the product name, which merely begins
    // with Zonaris, and the format of the body.
    const Case cases[] = {
        {200, ours, true},
        {404, ours, false},
        {200, published(QStringLiteral("$APP$:ZonarisPro$VERMAC$:0.9$")), false},
        {200, QByteArray("plain text"), false},
    };
    // One window serves all cases, so a failed run must also replace the texts and the website
    // button left by the successful first one.
    for (const Case& c : cases) {
        server->status = c.status;
        server->body = c.body;
        check();
        SCOPED_TRACE(c.status);
        if (c.latest) {
            EXPECT_EQ(window->lblInfoBoldLine->text(), QStringLiteral("You are using the latest version 0.7.08."));
            EXPECT_EQ(window->txtDisplayReleaseNotes->toPlainText(),
                      QStringLiteral("You are using the latest version 0.7.08.\nThanks for checking, but "
                                     "unfortunately there is no newer version yet.\nIf you encounter any problems "
                                     "with the current version, please send me an email with some details."));
            EXPECT_TRUE(window->btnGotoProductWebsite->isEnabled());
            EXPECT_EQ(window->btnGotoProductWebsite->toolTip(), QStringLiteral("Visit https://zonaris.org/i"));
        } else {
            EXPECT_EQ(window->lblInfoBoldLine->text(), QLatin1String(kNoInfo));
            EXPECT_EQ(window->txtDisplayReleaseNotes->toPlainText(),
                      QLatin1String(kNoInfo) +
                          QStringLiteral("\nYou need an active internet connection for this to work."));
            EXPECT_FALSE(window->btnGotoProductWebsite->isEnabled());
        }
        EXPECT_FALSE(window->btnDownloadUpdate->isEnabled());
        EXPECT_EQ(window->btnAskMeLater->text(), QStringLiteral("Close"));
    }
}

TEST_F(UpdateCheck, FailedTransportsEndInNoInformation)
{
    // 9.0 is newer than 0.7.08, so a body that got through would show an offer instead of kNoInfo.
    const QByteArray newer = published(QStringLiteral("$APP$:Zonaris$VERMAC$:9.0$URLMAC$:https://zonaris.org/x$"));
    struct Case {
        const char* what;
        std::function<void(TestHttpsServer&, wndwUpdateMe&)> arrange;
    };
    // The oversized case keeps the valid record and appends 65 * 1024 = 66560 spaces, which passes
    // 65536 bytes by size alone.
    const Case cases[] = {
        {"certificate of an authority the client does not trust",
         [](TestHttpsServer&, wndwUpdateMe& w) { w.MyConnection().setSslConfiguration(QSslConfiguration::defaultConfiguration()); }},
        {"no answer before the deadline",
         [](TestHttpsServer& s, wndwUpdateMe& w) {
             // The request is received but never answered, so the deadline has to end the run; 300
             // ms keeps the wait short.
             s.silent = true;
             w.MyConnection().setDeadlineOverrideMs(300);
         }},
        {"an answer over 64 KiB", [](TestHttpsServer& s, wndwUpdateMe&) { s.body += QByteArray(65 * 1024, ' '); }},
        {"a redirect to plain http",
         [](TestHttpsServer& s, wndwUpdateMe&) {
             s.status = 302;
             // The server copies extraHeaders into its answer unchanged, so the line must bring
             // its own CR LF.
             s.extraHeaders = "Location: http://127.0.0.1:" + QByteArray::number(s.port()) + "/x\r\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server and window drop the status, headers, silence and deadline of the previous
        // case. arrange comes after both because it changes them and needs the port.
        server = std::make_unique<TestHttpsServer>(certificates());
        server->body = newer;
        delete window.data();
        window = makeWindow(true);
        c.arrange(*server, *window);
        QElapsedTimer clock;
        clock.start();
        check();
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(window->lblInfoBoldLine->text(), QLatin1String(kNoInfo));
        EXPECT_FALSE(window->btnDownloadUpdate->isEnabled());
        EXPECT_TRUE(window->ProgressWheel1->isHidden());
    }
    // Control: the same body from a trusted server offers the version.
    server = std::make_unique<TestHttpsServer>(certificates());
    server->body = newer;
    delete window.data();
    window = makeWindow(true);
    check();
    EXPECT_EQ(window->lblInfoBoldLine->text(), QStringLiteral("A new version of Zonaris is available!"));
}

TEST_F(UpdateCheck, AddressesFromTheFileAreOfferedOnlyWhenHttps)
{
    // The version is still offered, but neither address is https, so both buttons stay disabled.
    server->body = published(
        QStringLiteral("$APP$:Zonaris$VERMAC$:1.0$URLINFO$:http://zonaris.org/i$URLMAC$:file:///bin/sh$"));
    check();
    EXPECT_EQ(window->lblInfoBoldLine->text(), QStringLiteral("A new version of Zonaris is available!"));
    EXPECT_FALSE(window->btnGotoProductWebsite->isEnabled());
    EXPECT_FALSE(window->btnDownloadUpdate->isEnabled());
    EXPECT_FALSE(window->txtDisplayReleaseNotes->toPlainText().contains(QStringLiteral("URL")));
    // Calls the handler directly, as a click on a disabled button would never reach it. The
    // handler itself must open nothing.
    window->btnDownloadUpdate_Pressed(window->btnDownloadUpdate);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheck, EachRunStartsFromClearedButtonsAndVersionLine)
{
    server->body = published(QStringLiteral(
        "$APP$:Zonaris$VERMAC$:1.0$URLINFO$:https://zonaris.org/i$URLMAC$:https://zonaris.org/d$"));
    check();
    // Without an enabled button after the first run, the cleared state below would prove nothing.
    ASSERT_TRUE(window->btnDownloadUpdate->isEnabled());
    server->status = 500;
    server->body = "Internal error";
    check();
    EXPECT_EQ(window->lblInfoBoldLine->text(), QLatin1String(kNoInfo));
    EXPECT_EQ(window->lblInfoWithVersionNumbers->text(), QString());
    for (QPushButton* b : {window->btnDownloadUpdate, window->btnGotoProductWebsite}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(b->toolTip(), QString());
    }
    // The direct call gets past the disabled button and would reveal an address still stored from
    // the first run.
    window->btnGotoProductWebsite_Pressed(window->btnGotoProductWebsite);
    EXPECT_TRUE(opened.isEmpty()) << "no address of the earlier run is left";
}

TEST_F(UpdateCheck, RefusedArgumentsSendNothingAndShowNothing)
{
    // A blank name, a blank version or an address without a host leaves the window hidden. With
    // 0.0.0 or 0.7-beta it appears, but only to say that there is no information.
    const struct {
        const char* name;
        const char* version;
        QString address;
        bool shown;
    } cases[] = {
        {" ", "0.7.08", server->url(), false},
        {"Zonaris", "  ", server->url(), false},
        {"Zonaris", "0.7.08", QStringLiteral("https:"), false},
        {"Zonaris", "0.0.0", server->url(), true},
        {"Zonaris", "0.7-beta", server->url(), true},
    };
    for (const auto& c : cases) {
        delete window.data();
        // A new window for each case, since one shown earlier would spoil the isVisible check.
        window = makeWindow(true);
        window->Init(QString::fromLatin1(c.name), QString::fromLatin1(c.version), c.address);
        EXPECT_EQ(window->isVisible(), c.shown) << c.version;
        if (c.shown) {
            EXPECT_EQ(window->lblInfoBoldLine->text(), QLatin1String(kNoInfo)) << c.version;
            EXPECT_EQ(window->strInternalAppVersion, QString::fromLatin1(c.version));
        }
    }
    // The one server from SetUp is used throughout, so this total covers all five cases.
    EXPECT_EQ(server->requests, 0);
}

TEST_F(UpdateCheck, ClosingTheWindowDuringTheRequestAbandonsTheRunSafely)
{
    server->silent = true;
    window->setAttribute(Qt::WA_DeleteOnClose);
    wndwUpdateMe* w = window;
    bool secondRunStarted = false;
    // Fires inside check, while Init waits for the silent server. The window is the timer's
    // context, so the lambda cannot run after its deletion.
    QTimer::singleShot(100, w, [w, &secondRunStarted] {
        // A second check while the first waits does nothing.
        w->Init(QStringLiteral("Zonaris"), QStringLiteral("0.1"), QStringLiteral("https://127.0.0.1:1/x"));
        // A second run would have stored 0.1; the earlier version still being there shows that
        // Init returned without starting one.
        secondRunStarted = w->strInternalAppVersion == QStringLiteral("0.1");
        w->close();
    });
    QElapsedTimer clock;
    clock.start();
    check();
    // The server stays silent and no short deadline is set, so closing the window is what must end
    // the wait early.
    EXPECT_LT(clock.elapsed(), 10000) << "the run ended with the window, not the deadline";
    EXPECT_FALSE(secondRunStarted);
    // The test runs no event loop of its own here, so the deferred deletion is delivered by hand.
    // The QPointer then turns null and TearDown has nothing to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "closed for good once the check returned";
}

TEST_F(UpdateCheck, ABodyTheScramblerRefusesIsToldOnceAndGivesNoInformation)
{
    // Sent without published: a readable record of version 9.0 followed by bytes outside ASCII.
    // Accepting it as it stands would lead to an offer.
    server->body = "$APP$:Zonaris$VERMAC$:9.0$ \xE2\x98\xBA";
    check();
    // Comparing the whole list also catches a message shown twice.
    EXPECT_EQ(messages, QStringList{QLatin1String(VersionInfoScrambler::kRefusalMessage)});
    EXPECT_EQ(window->lblInfoBoldLine->text(), QLatin1String(kNoInfo));
}
