#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Floating viewer of the SFZ file opened last, headed by the reader's report
// of what it could not take. Read-only; its "OK" button closes it.
class wndwViewOriginalSFZFile : public QDialog {
    Q_OBJECT
public:
    explicit wndwViewOriginalSFZFile(QWidget* parent = nullptr);

    QPlainTextEdit* EditField1 = nullptr;
    QPushButton* PushButton1 = nullptr;

    // The reader's report and text of the file, named in the title.
    void showReport(const QString& fileName, const QString& text);
    void PushButton1_Action(QPushButton* button);
    void Event_Open();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
};
