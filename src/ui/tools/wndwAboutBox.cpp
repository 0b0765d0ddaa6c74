/*
 * Shows a fixed-size, application-modal window from a Content value that it keeps for its
 * lifetime. The constructor sets the frame, builds the controls, centres the window and lastly
 * fills in the name line and the focus. The web note is a plain label made to act as a link: the
 * window filters its events, turns them into enter, move, exit and press calls, and opens the
 * address through urlOpener after webUrl has accepted it. The Close button and key presses that
 * reach the window end in close().
 */
#include "ui/tools/wndwAboutBox.h"

#include "app/App.h"
#include "ui/tools/ToolWindow.h"

#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kWidth = 373;
constexpr int kHeight = 557;

// A canvas that shows its backdrop and draws nothing else.
class BackdropCanvas : public QWidget {
public:
    BackdropCanvas(const QPixmap& backdrop, QWidget* parent) : QWidget(parent), m_backdrop(backdrop)
    {
        setFocusPolicy(Qt::NoFocus);
        // Without a filled background the window shows through wherever the pixmap is transparent
        // or missing.
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_backdrop.isNull())
            return;
        QPainter p(this);
        // Drawn unscaled from the top left corner, so a pixmap larger than the widget is cut off.
        p.drawPixmap(0, 0, m_backdrop);
    }

private:
    QPixmap m_backdrop;
};

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int size, bool bold,
                  Qt::Alignment alignment, const QString& family = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // Plain text keeps markup-like characters in the version or address from being read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(alignment | Qt::AlignTop);
    ToolWindow::setFont(label, size, bold, family);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    return label;
}

} // namespace

// The default opener is set before any control exists. It is read at the moment of a press, so
// replacing it after construction takes effect from the next press on the note.
wndwAboutBox::wndwAboutBox(QWidget* parent, Content content)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }), m_content(std::move(content))
{
    Layout();
    CreateControls();
    ToolWindow::centreOverParent(this);
    Event_Open();
}

void wndwAboutBox::Layout()
{
    setObjectName(QStringLiteral("wndwAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(kWidth, kHeight);
}

void wndwAboutBox::CreateControls()
{
    _CreateControls0();
}

void wndwAboutBox::_CreateControls0()
{
    // The text is provisional: Event_Open replaces it with nameAndVersion.
    StaticText1 = makeLabel(this, "StaticText1", QStringLiteral("Zonaris"), 14, true, Qt::AlignLeft,
                            QStringLiteral("Arial"));
    StaticText1->setGeometry(31, 29, 246, 42);

    StaticText2 = makeLabel(this, "StaticText2",
                            QStringLiteral("Freeware\n(c) 2026 the Zonaris developers\n\n") +
                                m_content.webAddress,
                            12, false, Qt::AlignHCenter);
    StaticText2->setGeometry(20, 278, 333, 67);
    // Without tracking, moves would arrive only while a mouse button is held down.
    StaticText2->setMouseTracking(true);
    StaticText2->installEventFilter(this);

    PushButton1 = new QPushButton(QStringLiteral("Close"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    ToolWindow::setFont(PushButton1, 12);
    PushButton1->setDefault(true);
    PushButton1->setGeometry(117, 357, 139, 22);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

    StaticText3 = makeLabel(
        this, "StaticText3",
        QStringLiteral("EXS24 mkI and mkII file formats are partially supported\n"
                       "up to Logic 7.0. Newer formats are not supported!\n"
                       "\n"
                       "Logic and EXS24 are trademarks of Apple Inc., registered in the U.S. and other "
                       "countries. This software 'Zonaris' is in no way associated or affiliated with "
                       "Apple Inc.\n"
                       "\n"
                       "All trademarks belong to their respective owners and are used for information "
                       "only."),
        10, false, Qt::AlignHCenter);
    StaticText3->setGeometry(20, 412, 342, 133);

    Separator2 = new QFrame(this);
    Separator2->setObjectName(QStringLiteral("Separator2"));
    Separator2->setFrameShape(QFrame::HLine);
    Separator2->setFrameShadow(QFrame::Sunken);
    Separator2->setGeometry(20, 400, 338, 2);

    Canvas2 = new BackdropCanvas(m_content.icon, this);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    Canvas2->setGeometry(289, 7, 64, 64);

    ImageWell1 = new QLabel(this);
    ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    ImageWell1->setAlignment(Qt::AlignCenter);
    // Not scaled: a picture smaller than 275 x 183 is centred in the label.
    ImageWell1->setPixmap(m_content.picture);
    ImageWell1->setGeometry(46, 83, 275, 183);

    // Keyboard order by the form's tab indices; the canvas takes no focus.
    setTabOrder(PushButton1, StaticText1);
}

void wndwAboutBox::Event_Open()
{
    App::keepBelowMenuBar(this);
    StaticText1->setText(m_content.nameAndVersion);
    PushButton1->setFocus();
}

// A label without a cursor of its own reports an inherited one, so WA_SetCursor is tested too;
// otherwise the shape alone could match and the first assignment be skipped. Enter, three moves
// and exit on a fresh label count 2 assignments: hand, then arrow.
void wndwAboutBox::setLinkCursor(QLabel* label, Qt::CursorShape shape)
{
    // Set only on a change: moves come in quick succession.
    if (label->testAttribute(Qt::WA_SetCursor) && label->cursor().shape() == shape)
        return;
    label->setCursor(shape);
    ++m_cursorAssignments;
}

void wndwAboutBox::StaticText2_MouseEnter(QLabel* label)
{
    setLinkCursor(label, Qt::PointingHandCursor);
}

void wndwAboutBox::StaticText2_MouseMove(QLabel* label, qint64, qint64)
{
    setLinkCursor(label, Qt::PointingHandCursor);
}

void wndwAboutBox::StaticText2_MouseExit(QLabel* label)
{
    setLinkCursor(label, Qt::ArrowCursor);
}

QUrl wndwAboutBox::webUrl(const QString& address)
{
    // Strict parsing rejects stray characters that tolerant parsing would repair; blanks at the
    // ends are trimmed first so that they don't count.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A file or mailto address fails on the scheme, and so does a bare host name, which parses as
    // a path without a scheme.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

bool wndwAboutBox::StaticText2_MouseDown(QLabel*, qint64, qint64)
{
    const QUrl url = webUrl(m_content.webAddress);
    // The opener is tested as well, since calling an empty std::function throws.
    if (!url.isEmpty() && urlOpener)
        urlOpener(url);
    // False lets the press go on to the label's normal handling.
    return false;
}

bool wndwAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StaticText2) {
        switch (event->type()) {
        case QEvent::Enter: StaticText2_MouseEnter(StaticText2); break;
        case QEvent::Leave: StaticText2_MouseExit(StaticText2); break;
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            StaticText2_MouseMove(StaticText2, p.x(), p.y());
            break;
        }
        case QEvent::MouseButtonPress: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (StaticText2_MouseDown(StaticText2, p.x(), p.y()))
                return true;
            break;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void wndwAboutBox::PushButton1_Action(QPushButton*)
{
    close();
}

void wndwAboutBox::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter press the default "Close" button; every other key
    // that reaches the window closes it too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog clicks the default button here, so these keys close through PushButton1_Action.
        QDialog::keyPressEvent(event);
        return;
    }
    // Escape comes here as well, so it closes by close() instead of QDialog's own Escape handling.
    Event_KeyDown(event->text());
}

bool wndwAboutBox::Event_KeyDown(const QString&)
{
    close();
    return false;
}
