#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class Instrument;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
struct Preferences;

// "Change / replace sample": the WAV and FLAC files of the folder of a zone's
// sample, each marked whether a zone uses it; the chosen one becomes the
// zone's sample file. Shown without waiting.
class wndwChangeSample : public QDialog {
    Q_OBJECT
public:
    // What the window asks of the main window.
    struct Owner {
        std::function<void(const QString&)> play; // the sample preview
        std::function<void()> stop;
        std::function<const Preferences&()> settings;
    };

    wndwChangeSample(Instrument& instrument, Owner owner, QWidget* parent = nullptr);

    // The folder the list shows for a zone's complete sample path: the folder
    // that holds the file when it exists, else the working folder.
    static QString folderForSample(const QString& completePath);

    // The zone the window acts on, recorded when the window is opened for it;
    // a change is applied only while that zone still names the same sample.
    void setZone(qint64 zoneIndex);
    qint64 zone() const { return m_zone; }

    // The listed folder; null until the opener sets it.
    QString folderFolderitem;

    QTreeWidget* ListBox1 = nullptr;
    QLabel* staticTextFolder = nullptr;
    QToolButton* btnStopChange = nullptr;
    QToolButton* btnPlay_Change = nullptr;
    QCheckBox* chkBoxAutoPlay = nullptr;
    QPushButton* PushButton2 = nullptr;
    QProgressBar* ChasingArrows1 = nullptr;
    QPushButton* btnESC = nullptr;
    QCheckBox* chkShowUnusedFilenames = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* edtFieldSearchMask = nullptr;
    QPushButton* PushButton3 = nullptr;

    void ListBox1_DoubleClick(QTreeWidget* list);
    void ListBox1_Change(QTreeWidget* list);
    void btnStopChange_Action(QToolButton* button);
    void btnPlay_Change_Action(QToolButton* button);
    void chkBoxAutoPlay_Action(QCheckBox* box);
    void PushButton2_Action(QPushButton* button);
    void btnESC_Action(QPushButton* button);
    void chkShowUnusedFilenames_Action(QCheckBox* box);
    void edtFieldSearchMask_TextChange(QLineEdit* field);
    void PushButton3_Action(QPushButton* button);
    void Event_Open();
    void Event_Close();

    // Lists the folder's files again; takeFocus gives the list the keyboard focus.
    void FuelleListe(bool takeFocus);
    bool listIsBeingFilled() const { return ListeWirdGefuellt; }

protected:
    void CloseAction();
    void AktualisiereWerteInWindow1();
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool ListeWirdGefuellt = false;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    // The path of the selected row's file; empty when no row is selected.
    QString selectedFilePath() const;
    // The recorded zone, when it still names the sample it had when recorded.
    bool zoneStillTheSame() const;

    Instrument& m_ins;
    Owner m_owner;
    qint64 m_zone = -1;
    QString m_zoneSamplename;
    QString m_zonePath;
};
