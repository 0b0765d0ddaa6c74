// The form of the sample import window: its frame and its 32 controls, made
// in their creation order, each placed, captioned and then hooked.
#include "ui/tools/wndwNewZone.h"

#include "app/Pictures.h"
#include "ui/tools/ToolWindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {
constexpr int kWidth = 445;
constexpr int kHeight = 542;
constexpr int kMaxHeight = 1000;

QFrame* separator(QWidget* parent, QRect rect)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(rect.width() < rect.height() ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLineEdit* textField(QWidget* parent, const QString& text, int fontSize)
{
    auto* field = new QLineEdit(text, parent);
    ToolWindow::setFont(field, fontSize);
    return field;
}

QToolButton* bevelButton(QWidget* parent, const QPixmap& icon)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(icon.size());
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolWindow::setFont(button, 12);
    return button;
}

QPushButton* pushButton(QWidget* parent, const QString& caption, bool bold = false)
{
    auto* button = new QPushButton(caption, parent);
    ToolWindow::setFont(button, 12, bold);
    // Only the button the window names answers Return.
    button->setAutoDefault(false);
    return button;
}

template <class T>
T* captioned(QWidget* parent, const QString& caption)
{
    auto* control = new T(caption, parent);
    ToolWindow::setFont(control, 10);
    return control;
}

} // namespace

void wndwNewZone::Layout()
{
    setObjectName(QStringLiteral("wndwNewZone"));
    setWindowTitle(QStringLiteral("New zone / sample"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Only the height can change.
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kMaxHeight);
    resize(kWidth, kHeight);
}

void wndwNewZone::CreateControls()
{
    _CreateControls0();
    _CreateControls1();

    // The tab order follows the form's TabIndex, not the creation order.
    std::vector<QWidget*> order;
    for (const Placed& p : m_placed)
        if (p.control->focusPolicy() & Qt::TabFocus)
            order.push_back(p.control);
    std::stable_sort(order.begin(), order.end(), [](QWidget* a, QWidget* b) {
        return a->property("TabIndex").toInt() < b->property("TabIndex").toInt();
    });
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

template <class T>
T* wndwNewZone::place(T* control, const char* name, QRect rect, Lock lock, int tabIndex)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty("TabIndex", tabIndex);
    control->setGeometry(rect);
    m_placed.push_back({control, rect, lock});
    return control;
}

void wndwNewZone::_CreateControls0()
{
    using L = Lock;
    // 1
    pshButtonLoadSample = place(pushButton(this, QStringLiteral("Load samples / select folder")),
                                "pshButtonLoadSample", {20, 18, 250, 22}, L::Top, 0);
    pshButtonLoadSample->setDefault(true);
    connect(pshButtonLoadSample, &QPushButton::clicked, this, [this] { pshButtonLoadSample_Action(); });

    // 2
    ListBox1 = place(new QTreeWidget(this), "ListBox1", {20, 66, 403, 240}, L::Grow, 1);
    ListBox1->setColumnCount(2);
    ListBox1->setHeaderLabels({QStringLiteral("Sample"), QStringLiteral("Root key")});
    ListBox1->setRootIsDecorated(false);
    ListBox1->setItemsExpandable(false);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setDragEnabled(false);
    ListBox1->setSortingEnabled(false);
    // One font for every row: the view need not measure each row it updates.
    ListBox1->setUniformRowHeights(true);
    ListBox1->header()->setSectionsMovable(false);
    ListBox1->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListBox1->header()->setStretchLastSection(true);
    ListBox1->setColumnWidth(0, 403 * 80 / 100);
    ToolWindow::setFont(ListBox1, 12);
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int column) {
        ListBox1_CellClick(ListBox1->indexOfTopLevelItem(item), column);
    });
    connect(ListBox1, &QTreeWidget::itemSelectionChanged, this, [this] { ListBox1_Change(); });

    // 3, 4, 5
    rdbtn_RootKeyFromFile = place(captioned<QRadioButton>(this, QStringLiteral("Load root key from file")),
                                  "rdbtn_RootKeyFromFile", {20, 314, 146, 20}, L::Bottom, 2);
    rdbtn_RootKeyFromFile->setChecked(true);
    connect(rdbtn_RootKeyFromFile, &QRadioButton::clicked, this, [this] { rdbtn_RootKeyFromFile_Action(); });
    rdbtn_RootKeyFromFilename = place(captioned<QRadioButton>(this, QStringLiteral("Root key from name")),
                                      "rdbtn_RootKeyFromFilename", {205, 314, 126, 20}, L::Bottom, 3);
    connect(rdbtn_RootKeyFromFilename, &QRadioButton::clicked, this,
            [this] { rdbtn_RootKeyFromFilename_Action(); });
    edtFldRootKeyFilenameMask = place(textField(this, {}, 10), "edtFldRootKeyFilenameMask", {205, 340, 218, 22},
                                      L::Bottom, 4);
    edtFldRootKeyFilenameMask->installEventFilter(this);
    connect(edtFldRootKeyFilenameMask, &QLineEdit::textChanged, this,
            [this] { edtFldRootKeyFilenameMask_TextChange(); });

    // 6
    pshBtnImportDoIt = place(pushButton(this, QStringLiteral("Import"), true), "pshBtnImportDoIt",
                             {112, 498, 311, 22}, L::Bottom, 5);
    connect(pshBtnImportDoIt, &QPushButton::clicked, this, [this] { pshBtnImportDoIt_Action(); });

    // 7 to 12
    rdbtn_StartStep = place(captioned<QRadioButton>(this, QStringLiteral("Start")), "rdbtn_StartStep",
                            {20, 342, 47, 20}, L::Bottom, 6);
    connect(rdbtn_StartStep, &QRadioButton::clicked, this, [this] { rdbtn_StartStep_Action(); });
    edtStartFeld = place(textField(this, QStringLiteral("36"), 12), "edtStartFeld", {70, 340, 30, 22}, L::Bottom, 7);
    edtStartFeld->installEventFilter(this);
    connect(edtStartFeld, &QLineEdit::textChanged, this, [this] { edtStartFeld_TextChange(); });
    edtStepFeld = place(textField(this, QStringLiteral("4"), 12), "edtStepFeld", {142, 340, 30, 22}, L::Bottom, 8);
    edtStepFeld->installEventFilter(this);
    connect(edtStepFeld, &QLineEdit::textChanged, this, [this] { edtStepFeld_TextChange(); });
    StaticText1 = place(captioned<QLabel>(this, QStringLiteral("Step")), "StaticText1", {108, 342, 27, 19},
                        L::Bottom, 9);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Separator1 = place(separator(this, {188, 314, 5, 62}), "Separator1", {188, 314, 5, 62}, L::Bottom, 10);
    Separator2 = place(separator(this, {20, 371, 403, 10}), "Separator2", {20, 371, 403, 10}, L::Bottom, 11);

    // 13, 14
    chkBoxUnusedFilename = place(captioned<QCheckBox>(this, QStringLiteral("Show only unused files")),
                                 "chkBoxUnusedFilename", {20, 387, 163, 20}, L::Bottom, 12);
    chkBoxUnusedFilename->setChecked(true);
    connect(chkBoxUnusedFilename, &QCheckBox::toggled, this, [this] { chkBoxUnusedFilename_Action(); });
    Separator3 = place(separator(this, {20, 411, 403, 10}), "Separator3", {20, 411, 403, 10}, L::Bottom, 13);

    // 15, 16, 17
    StaticText2 = place(captioned<QLabel>(this, {}), "StaticText2", {20, 43, 403, 19}, L::Top, 14);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PushButton3 = place(pushButton(this, QStringLiteral("Close")), "PushButton3", {20, 498, 80, 22}, L::Bottom, 15);
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    chkbox_Drummode = place(captioned<QCheckBox>(this, QStringLiteral("Drummode (root = key range + one shot)")),
                            "chkbox_Drummode", {205, 387, 234, 20}, L::Bottom, 16);

    // 18 to 22
    edtVelocLow = place(textField(this, QStringLiteral("0"), 12), "edtVelocLow", {301, 427, 53, 22}, L::Bottom, 17);
    edtVelocLow->setEnabled(false);
    edtVelocHigh = place(textField(this, QStringLiteral("127"), 12), "edtVelocHigh", {366, 427, 53, 22}, L::Bottom, 18);
    edtVelocHigh->setEnabled(false);
    CheckBox3 = place(captioned<QCheckBox>(this, QStringLiteral("Set velocity low / high for imported samples")),
                      "CheckBox3", {20, 427, 269, 20}, L::Bottom, 19);
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3_Action(); });
    StaticText3 = place(captioned<QLabel>(this, QStringLiteral("Search")), "StaticText3", {275, 18, 38, 22}, L::Top, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtSearchField = place(textField(this, {}, 10), "txtSearchField", {320, 18, 103, 22}, L::Top, 21);
    connect(txtSearchField, &QLineEdit::textChanged, this, [this] { txtSearchField_TextChange(); });

    // 23 to 27
    Separator4 = place(separator(this, {188, 378, 5, 38}), "Separator4", {188, 378, 5, 38}, L::Bottom, 22);
    Separator5 = place(separator(this, {20, 451, 403, 10}), "Separator5", {20, 451, 403, 10}, L::Bottom, 24);
    chkboxImportToBewGroup = place(captioned<QCheckBox>(this, QStringLiteral("Import to new group")),
                                   "chkboxImportToBewGroup", {20, 467, 163, 20}, L::Bottom, 25);
    BevelButton2 = place(bevelButton(this, Pictures::selectnone()), "BevelButton2", {426, 66, 17, 168}, L::Top, 26);
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    BevelButton2->setToolTip(QStringLiteral("Select none"));
    ChasingArrows1 = place(new QProgressBar(this), "ChasingArrows1", {426, 22, 16, 16}, L::Top, 27);
    ChasingArrows1->setRange(0, 0);
    ChasingArrows1->setTextVisible(false);
    ChasingArrows1->setVisible(false);

    // 28 to 30
    chkBoxAutoPlay = place(captioned<QCheckBox>(this, QStringLiteral("Autoplay")), "chkBoxAutoPlay",
                           {206, 467, 73, 20}, L::Bottom, 28);
    Separator6 = place(separator(this, {188, 457, 5, 33}), "Separator6", {188, 457, 5, 33}, L::Bottom, 29);
    btnListPlay = place(bevelButton(this, Pictures::btnplaynoloop()), "btnListPlay", {331, 467, 44, 22}, L::Bottom, 30);
    connect(btnListPlay, &QToolButton::clicked, this, [this] { btnListPlay_Action(); });
    btnListPlay->setToolTip(QStringLiteral("Play the selected file"));
}

void wndwNewZone::_CreateControls1()
{
    // 31, 32
    btnListStop = place(bevelButton(this, Pictures::btnstop()), "btnListStop", {375, 467, 44, 22}, Lock::Bottom, 31);
    connect(btnListStop, &QToolButton::clicked, this, [this] { btnListStop_Action(); });
    btnListStop->setToolTip(QStringLiteral("Stop playing"));
    rdbtn_RootKeyFromEndOfFilename = place(captioned<QRadioButton>(this, QStringLiteral("End of name")),
                                           "rdbtn_RootKeyFromEndOfFilename", {331, 314, 107, 20}, Lock::Bottom, 32);
    connect(rdbtn_RootKeyFromEndOfFilename, &QRadioButton::clicked, this,
            [this] { rdbtn_RootKeyFromEndOfFilename_Action(); });
}

void wndwNewZone::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int grown = height() - kHeight;
    for (const Placed& p : m_placed) {
        QRect r = p.rect;
        if (p.lock == Lock::Bottom)
            r.translate(0, grown);
        else if (p.lock == Lock::Grow)
            r.setHeight(std::max(0, r.height() + grown));
        p.control->setGeometry(r);
    }
}
