#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Missing files": one row per complete sample path whose file is not on
// disk. The file check fills it; its "OK" button closes it.
class wndwMissingFiles : public QDialog {
    Q_OBJECT
public:
    explicit wndwMissingFiles(QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QPushButton* PushButton1 = nullptr;

    // Replaces the rows by the paths, in their order.
    void showPaths(const QStringList& paths);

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
