#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QPlainTextEdit;

// Floating preview of the SFZ text a save would write, titled
// "View sfz export". It never fills itself: its owner (the main window) is
// told when it opens and closes, and puts the text into EditField1.
class wndwErgebnis : public QDialog {
    Q_OBJECT
public:
    // opened and closed are called on the window's open and close; they are
    // dropped once owner is gone, so a late close reaches back into nothing.
    wndwErgebnis(QWidget* parent, QObject* owner, std::function<void()> opened,
                 std::function<void()> closed);

    QPlainTextEdit* EditField1 = nullptr;

    bool EditField1_KeyDown(QPlainTextEdit* field, const QString& key);
    void Event_Open();
    void Event_Close();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    QPointer<QObject> m_owner;
    std::function<void()> m_opened;
    std::function<void()> m_closed;
    bool m_closeReported = false;
};
