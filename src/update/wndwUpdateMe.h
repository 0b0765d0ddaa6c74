#pragma once

#include "update/UpdateConnection.h"
#include "update/VersionNumber.h"

#include <QDialog>
#include <QPixmap>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "Software Update": runs one update check when asked and shows whether a
// newer version exists, that this one is the latest, or that no information
// could be had. Everything from the version-info file is shown as plain
// text, and only https addresses from it are offered.
class wndwUpdateMe : public QDialog {
    Q_OBJECT
public:
    // icon: the application icon shown at the top left (null: none).
    explicit wndwUpdateMe(const QPixmap& icon = {}, QWidget* parent = nullptr);
    ~wndwUpdateMe() override;

    // Opens a web address; the system's browser unless replaced (tests).
    std::function<void(const QUrl&)> urlOpener;
    // Shows a message in a modal box unless replaced (tests).
    std::function<void(const QString&)> messageBox;

    // ---- the controls, in creation order ----
    QLabel* cnvsIconDisplay = nullptr;
    QLabel* lblInfoBoldLine = nullptr;
    QLabel* lblInfoWithVersionNumbers = nullptr;
    QLabel* lblReleaseNotes = nullptr;
    QPlainTextEdit* txtDisplayReleaseNotes = nullptr;
    QPushButton* btnDownloadUpdate = nullptr;
    QPushButton* btnGotoProductWebsite = nullptr;
    QPushButton* btnAskMeLater = nullptr;
    QProgressBar* ProgressWheel1 = nullptr;
    UpdateConnection& MyConnection() { return m_connection; }

    // ---- the state of one check ----
    QString strInternalAppName;
    QString strInternalAppVersion;
    QString strInternalDownloadURL;
    QString strInternalNewAppVersion;
    QString strInternalNewReleaseNotes;
    QString strInternalCompleteFile;
    QString strInternalNewWebsiteForProgram;
    VersionNumber intinternalAppVersion;
    QString strinternalNewDownloadURL;
    bool boolWarDasEineGueltigeDatei = false;

    // Runs one check for the product and its running version against the
    // version-info file at the address, showing the window first. Returns
    // when the outcome is shown; a call while a check runs does nothing.
    void Init(const QString& appName, const QString& appVersion, const QString& address);
    bool isChecking() const { return m_checking; }

    void btnDownloadUpdate_Pressed(QPushButton* button);
    void btnGotoProductWebsite_Pressed(QPushButton* button);
    void btnAskMeLater_Pressed(QPushButton* button);

    static QString simpleEncryptText(const QString& text, bool encrypt);
    // An address from the file as the window offers it: an https address
    // with a host, fully encoded; empty for anything else.
    static QString offeredAddress(const QString& address);

    static constexpr int kTimeoutSeconds = 30;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0(const QPixmap& icon);
    bool GetVersionInformation();
    void resetControls();
    void openAndClose(const QString& address);

    UpdateConnection m_connection;
    bool m_checking = false;
    bool m_closeAfterCheck = false;
};
