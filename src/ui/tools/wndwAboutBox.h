#pragma once

#include <QDialog>
#include <QPixmap>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The About window: product name and version, the application icon, a
// picture, the freeware note that links to the maker's web site, and the
// notice on the EXS24 formats and trademarks. Any key closes it.
class wndwAboutBox : public QDialog {
    Q_OBJECT
public:
    struct Content {
        QString nameAndVersion; // the product name and version line
        QString webAddress;     // the maker's site, shown and opened by the note
        QPixmap icon;           // 64 x 64 application icon; null: empty
        QPixmap picture;        // the large picture; null: empty
    };

    wndwAboutBox(QWidget* parent, Content content);

    // Opens a web address; the system's browser unless replaced (tests).
    std::function<void(const QUrl&)> urlOpener;

    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QFrame* Separator2 = nullptr;
    QWidget* Canvas2 = nullptr;
    QLabel* ImageWell1 = nullptr;

    bool StaticText2_MouseDown(QLabel* label, qint64 x, qint64 y);
    void StaticText2_MouseEnter(QLabel* label);
    void StaticText2_MouseExit(QLabel* label);
    void StaticText2_MouseMove(QLabel* label, qint64 x, qint64 y);
    void PushButton1_Action(QPushButton* button);
    bool Event_KeyDown(const QString& key);
    void Event_Open();

    // The address the note opens: only an http or https address with a host;
    // anything else gives an empty address, and nothing is opened.
    static QUrl webUrl(const QString& address);

    // How often the note's pointer was set (a move over the note once it
    // shows the finger sets nothing).
    int cursorAssignments() const { return m_cursorAssignments; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void setLinkCursor(QLabel* label, Qt::CursorShape shape);

    Content m_content;
    int m_cursorAssignments = 0;
};
