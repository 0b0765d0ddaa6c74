#include "update/wndwUpdateMe.h"

#include "update/ProgressWheel.h"
#include "update/VersionInfoReader.h"
#include "update/VersionInfoScrambler.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 286;

const char kWaitHeadline[] = "Please wait a moment.";
const char kWaitText[] = "Please wait a moment. Information on any available updates is currently being "
                         "downloaded...\n\nYou need an active internet connection for this to work.";
const char kNoInfoHeadline[] = "There is currently no newer version or the service is not available.";
const char kNoInfoDetail[] = "You need an active internet connection for this to work.";

void setFontOf(QWidget* w, int pixelSize, bool bold)
{
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    w->setFont(f);
}

QLabel* plainLabel(QWidget* parent, const char* name, int size, bool bold, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Texts from the version-info file never become markup or links.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    setFontOf(label, size, bold);
    label->setText(text);
    return label;
}

} // namespace

wndwUpdateMe::wndwUpdateMe(const QPixmap& icon, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    urlOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    messageBox = [this](const QString& text) { QMessageBox::warning(this, QString(), text); };
    Layout();
    CreateControls();
    _CreateControls0(icon);
}

wndwUpdateMe::~wndwUpdateMe() = default;

void wndwUpdateMe::Layout()
{
    setObjectName(QStringLiteral("wndwUpdateMe"));
    setWindowTitle(QStringLiteral("Software Update"));
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(800, 400);
    resize(kWidth, kHeight);
}

void wndwUpdateMe::CreateControls() {}

void wndwUpdateMe::_CreateControls0(const QPixmap& icon)
{
    cnvsIconDisplay = new QLabel(this);
    cnvsIconDisplay->setObjectName(QStringLiteral("cnvsIconDisplay"));
    cnvsIconDisplay->setFocusPolicy(Qt::NoFocus);
    cnvsIconDisplay->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!icon.isNull())
        cnvsIconDisplay->setPixmap(icon);

    lblInfoBoldLine = plainLabel(this, "lblInfoBoldLine", 13, true, QLatin1String(kWaitHeadline));
    lblInfoWithVersionNumbers = plainLabel(this, "lblInfoWithVersionNumbers", 11, false, {});
    lblReleaseNotes = plainLabel(this, "lblReleaseNotes", 12, true, {});

    txtDisplayReleaseNotes = new QPlainTextEdit(this);
    txtDisplayReleaseNotes->setObjectName(QStringLiteral("txtDisplayReleaseNotes"));
    txtDisplayReleaseNotes->setReadOnly(true);
    txtDisplayReleaseNotes->setTabChangesFocus(true);
    txtDisplayReleaseNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDisplayReleaseNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtDisplayReleaseNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette p = txtDisplayReleaseNotes->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    txtDisplayReleaseNotes->setPalette(p);
    setFontOf(txtDisplayReleaseNotes, 12, false);
    txtDisplayReleaseNotes->setPlainText(QLatin1String(kWaitText));

    auto button = [this](const char* name, const char* caption, void (wndwUpdateMe::*handler)(QPushButton*)) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        setFontOf(b, 12, false);
        connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
        return b;
    };
    btnDownloadUpdate = button("btnDownloadUpdate", "Download Update", &wndwUpdateMe::btnDownloadUpdate_Pressed);
    btnDownloadUpdate->setDefault(true);
    btnDownloadUpdate->setEnabled(false);
    btnGotoProductWebsite =
        button("btnGotoProductWebsite", "Visit Product Website", &wndwUpdateMe::btnGotoProductWebsite_Pressed);
    btnGotoProductWebsite->setEnabled(false);
    btnAskMeLater = button("btnAskMeLater", "Close", &wndwUpdateMe::btnAskMeLater_Pressed);
    btnAskMeLater->setToolTip(QStringLiteral("Close this window and do nothing..."));

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->hide();

    setTabOrder(lblInfoBoldLine, txtDisplayReleaseNotes);
    setTabOrder(txtDisplayReleaseNotes, btnDownloadUpdate);
    setTabOrder(btnDownloadUpdate, btnGotoProductWebsite);
    setTabOrder(btnGotoProductWebsite, btnAskMeLater);
    resizeEvent(nullptr);
}

void wndwUpdateMe::resizeEvent(QResizeEvent* event)
{
    if (event)
        QDialog::resizeEvent(event);
    // Laid out for 620 x 286; each control keeps its distance to the edges
    // it is anchored to.
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    cnvsIconDisplay->setGeometry(24, 24, 64, 64);
    lblInfoBoldLine->setGeometry(110, 16, 506 + dw, 20);
    lblInfoWithVersionNumbers->setGeometry(110, 40, 506 + dw, 20);
    lblReleaseNotes->setGeometry(110, 61, 506 + dw, 20);
    txtDisplayReleaseNotes->setGeometry(107, 84, 493 + dw, 150 + dh);
    btnDownloadUpdate->setGeometry(455 + dw, 246 + dh, 145, 20);
    btnGotoProductWebsite->setGeometry(258 + dw, 246 + dh, 185, 20);
    btnAskMeLater->setGeometry(107, 246 + dh, 135, 20);
    ProgressWheel1->setGeometry(20, 210 + dh, 68, 58);
}

void wndwUpdateMe::keyPressEvent(QKeyEvent* event)
{
    // The close button is the window's cancel button.
    if (event->key() == Qt::Key_Escape) {
        btnAskMeLater->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void wndwUpdateMe::closeEvent(QCloseEvent* event)
{
    if (m_checking) {
        // The check is on the stack: the window goes out of sight and ends
        // its request; it closes for good once the check has returned.
        m_closeAfterCheck = true;
        m_connection.abandon();
        hide();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QString wndwUpdateMe::simpleEncryptText(const QString& text, bool encrypt)
{
    return VersionInfoScrambler::simpleEncryptText(text, encrypt);
}

QString wndwUpdateMe::offeredAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

void wndwUpdateMe::resetControls()
{
    lblInfoBoldLine->setText(QLatin1String(kWaitHeadline));
    lblInfoWithVersionNumbers->clear();
    lblReleaseNotes->clear();
    txtDisplayReleaseNotes->setPlainText(QLatin1String(kWaitText));
    for (QPushButton* b : {btnDownloadUpdate, btnGotoProductWebsite}) {
        b->setEnabled(false);
        b->setToolTip({});
    }
    btnAskMeLater->setText(QStringLiteral("Close"));
}

void wndwUpdateMe::Init(const QString& appName, const QString& appVersion, const QString& address)
{
    if (m_checking)
        return;
    boolWarDasEineGueltigeDatei = false;
    if (appName.trimmed().isEmpty() || appVersion.trimmed().isEmpty() || address.trimmed().isEmpty() ||
        !address.contains(u'/'))
        return;

    show();
    raise();
    strInternalAppName = appName.trimmed();
    strInternalAppVersion = appVersion.trimmed();
    strInternalDownloadURL = address.trimmed();
    intinternalAppVersion = VersionNumber::fromText(strInternalAppVersion);
    resetControls();
    ProgressWheel1->setVisible(true);

    m_checking = true;
    m_closeAfterCheck = false;
    bool newer = false;
    try {
        newer = GetVersionInformation();
    } catch (...) {
        m_checking = false;
        throw;
    }
    m_checking = false;
    if (m_closeAfterCheck) {
        close();
        return;
    }

    const QString nl = QStringLiteral("\n");
    if (newer) {
        lblReleaseNotes->setText(QStringLiteral("Release Notes:"));
        lblInfoBoldLine->setText(QStringLiteral("A new version of ") + strInternalAppName +
                                 QStringLiteral(" is available!"));
        lblInfoWithVersionNumbers->setText(strInternalAppName + u' ' + strInternalNewAppVersion +
                                           QStringLiteral(" is now available - you have ") + strInternalAppVersion +
                                           QStringLiteral(". Would you like to download it?"));
        strInternalNewReleaseNotes += nl + nl;
        strInternalNewWebsiteForProgram = offeredAddress(strInternalNewWebsiteForProgram);
        btnGotoProductWebsite->setEnabled(!strInternalNewWebsiteForProgram.isEmpty());
        if (!strInternalNewWebsiteForProgram.isEmpty()) {
            strInternalNewReleaseNotes += QStringLiteral("Product Website: ") + strInternalNewWebsiteForProgram + nl;
            btnGotoProductWebsite->setToolTip(QStringLiteral("Visit ") + strInternalNewWebsiteForProgram);
        }
        strinternalNewDownloadURL = offeredAddress(strinternalNewDownloadURL);
        btnDownloadUpdate->setEnabled(!strinternalNewDownloadURL.isEmpty());
        if (!strinternalNewDownloadURL.isEmpty()) {
            strInternalNewReleaseNotes += QStringLiteral("Download URL: ") + strinternalNewDownloadURL + nl;
            btnDownloadUpdate->setToolTip(QStringLiteral("Download ") + strinternalNewDownloadURL);
        }
        txtDisplayReleaseNotes->setPlainText(strInternalNewReleaseNotes);
        btnAskMeLater->setText(QStringLiteral("Ask Me Later"));
        ProgressWheel1->setVisible(false);
        return;
    }

    lblReleaseNotes->clear();
    btnAskMeLater->setText(QStringLiteral("Close"));
    QString headline;
    QString detail;
    if (m_connection.HTTPStatusCode() == 200 && boolWarDasEineGueltigeDatei) {
        headline = QStringLiteral("You are using the latest version ") + strInternalAppVersion + u'.';
        detail = QStringLiteral("Thanks for checking, but unfortunately there is no newer version yet.") + nl +
                 QStringLiteral("If you encounter any problems with the current version, please send me an email "
                                "with some details.");
        strInternalNewWebsiteForProgram = offeredAddress(strInternalNewWebsiteForProgram);
        btnGotoProductWebsite->setEnabled(!strInternalNewWebsiteForProgram.isEmpty());
        if (!strInternalNewWebsiteForProgram.isEmpty())
            btnGotoProductWebsite->setToolTip(QStringLiteral("Visit ") + strInternalNewWebsiteForProgram);
    } else {
        headline = QLatin1String(kNoInfoHeadline);
        detail = QLatin1String(kNoInfoDetail);
    }
    m_connection.Disconnect();
    lblInfoBoldLine->setText(headline);
    txtDisplayReleaseNotes->setPlainText(headline + nl + detail);
    lblInfoBoldLine->update();
    txtDisplayReleaseNotes->update();
    ProgressWheel1->setVisible(false);
}

bool wndwUpdateMe::GetVersionInformation()
{
    boolWarDasEineGueltigeDatei = false;
    strInternalNewAppVersion.clear();
    strInternalNewReleaseNotes.clear();
    strinternalNewDownloadURL.clear();
    strInternalCompleteFile.clear();
    strInternalNewWebsiteForProgram.clear();
    if (strInternalAppName.trimmed().isEmpty() || strInternalAppVersion.trimmed().isEmpty() ||
        strInternalDownloadURL.trimmed().isEmpty() || !strInternalDownloadURL.contains(u'/') ||
        !intinternalAppVersion.isValid() || intinternalAppVersion.isZero())
        return false;

    QByteArray body;
    if (!m_connection.SendSync(QStringLiteral("GET"), strInternalDownloadURL, kTimeoutSeconds, body))
        return false;

    bool refused = false;
    strInternalCompleteFile = VersionInfoScrambler::simpleEncryptText(QString::fromUtf8(body), false, &refused);
    if (refused && messageBox)
        messageBox(QLatin1String(VersionInfoScrambler::kRefusalMessage));

    const VersionInfo info =
        VersionInfoReader::read(strInternalCompleteFile, strInternalAppName, strInternalAppVersion);
    boolWarDasEineGueltigeDatei = info.boolWarDasEineGueltigeDatei;
    strInternalNewAppVersion = info.strInternalNewAppVersion;
    strInternalNewReleaseNotes = info.strInternalNewReleaseNotes;
    strinternalNewDownloadURL = info.strinternalNewDownloadURL;
    strInternalNewWebsiteForProgram = info.strInternalNewWebsiteForProgram;
    if (!info.newer)
        strInternalCompleteFile.clear();
    return info.newer;
}

void wndwUpdateMe::openAndClose(const QString& address)
{
    // Only addresses the check offered, and only https ones, are opened.
    const QString offered = offeredAddress(address);
    if (!offered.isEmpty() && urlOpener)
        urlOpener(QUrl(offered, QUrl::StrictMode));
    close();
}

void wndwUpdateMe::btnDownloadUpdate_Pressed(QPushButton*)
{
    openAndClose(strinternalNewDownloadURL);
}

void wndwUpdateMe::btnGotoProductWebsite_Pressed(QPushButton*)
{
    openAndClose(strInternalNewWebsiteForProgram);
}

void wndwUpdateMe::btnAskMeLater_Pressed(QPushButton*)
{
    close();
}
