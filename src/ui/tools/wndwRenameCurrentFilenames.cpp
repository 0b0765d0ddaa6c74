/*
 * Drives a resizable dialog that renames the sample files of an instrument, or only their names in
 * the mapping, by a search mask and a replacement pattern. ListeFuellenMitFilenames lists the
 * zones in question with their index, and UpdatePreViewList reads those indexes back to work out
 * each new name. Edits in the three fields refresh the preview, while the two check boxes rebuild
 * the list first. The Replace button plans the whole rename, and applies it only if the plan is
 * not refused. The menu bar is shared between rename windows, so it is borrowed in Layout and
 * given back in the destructor.
 */
#include "ui/tools/wndwRenameCurrentFilenames.h"

#include "app/App.h"
#include "formats/sfz/SfzNameReadBack.h"
#include "model/Instrument.h"
#include "model/SampleRename.h"
#include "model/UpdateGuards.h"
#include "ui/tools/ToolWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Sizes of the form alone; Layout adds the height of the menu bar on top. placeControls also
// measures growth against kWidth and kHeight, so changing them shifts every anchored control.
constexpr int kWidth = 698;
constexpr int kHeight = 503;
constexpr int kMaxWidth = 1200;
constexpr int kMaxHeight = 900;

// Window coordinates of the form to those inside the group box.
constexpr int kBoxLeft = 20;
constexpr int kBoxTop = 14;

// Sends a handler through App::runGuarded. The reference capture is good only if the call is over
// before this function returns.
template <class Fn>
void guarded(Fn fn)
{
    App::runGuarded([&] { fn(); });
}

} // namespace

wndwRenameCurrentFilenames::wndwRenameCurrentFilenames(Instrument& instrument, Owner owner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ins(instrument), m_owner(std::move(owner))
{
    // The order matters: Layout makes m_form, CreateControls puts the controls on it, and
    // Event_Open fills the lists and sets the caption of the button.
    Layout();
    CreateControls();
    AddMenuHandlers(this);
    ToolWindow::centreOverParent(this);
    Event_Open();
}

wndwRenameCurrentFilenames::~wndwRenameCurrentFilenames()
{
    // Needed before the QWidget destructor runs, which deletes all children still attached and
    // would take the shared bar with them.
    releaseMenuBar();
}

void wndwRenameCurrentFilenames::Layout()
{
    setObjectName(QStringLiteral("wndwRenameCurrentFilenames"));
    // The shared bar first, then the window's own settings.
    m_bar = MenuBarRename::instance();
    m_bar->setParent(this);
    // setParent hides a widget, even one that was visible before, so the bar has to be shown again
    // each time a window takes it.
    m_bar->show();
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("form"));
    const int barHeight = m_bar->sizeHint().height();
    setWindowTitle(QStringLiteral("Rename files / replace text in filenames"));
    // The bar's height comes on top of the form's. With a bar 22 high the window can shrink to 698
    // by 525 and grow to 1200 by 922.
    setMinimumSize(kWidth, kHeight + barHeight);
    setMaximumSize(kMaxWidth, kMaxHeight + barHeight);
    setSizeGripEnabled(false);
    resize(kWidth, kHeight + barHeight);
    m_bar->setGeometry(0, 0, kWidth, barHeight);
    m_form->setGeometry(0, barHeight, kWidth, kHeight);
}

void wndwRenameCurrentFilenames::releaseMenuBar()
{
    // The bar outlives the window: the next rename window takes it again.
    if (!m_bar || m_bar->parentWidget() != this)
        return;
    // Without a parent the bar is no longer deleted along with this window.
    m_bar->setParent(nullptr);
}

void wndwRenameCurrentFilenames::CreateControls()
{
    _CreateControls0();
}

void wndwRenameCurrentFilenames::_CreateControls0()
{
    // Takes window coordinates of the form and subtracts the box's corner, because children are
    // placed relative to their parent: 36, 44 becomes 16, 30.
    auto inBox = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(left - kBoxLeft, top - kBoxTop, width, height);
    };
    auto label = [&](const char* name, const QString& text, int left, int top, int width, int height,
                     int size, bool bold) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        ToolWindow::setFont(l, size, bold);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        inBox(l, left, top, width, height);
        return l;
    };
    auto field = [&](const char* name, int left, int top) {
        auto* f = new QLineEdit(GroupBox1);
        f->setObjectName(QLatin1String(name));
        ToolWindow::setFont(f, 12);
        inBox(f, left, top, 130, 22);
        // The window sees key presses before the field does, which is how eventFilter reaches the
        // KeyDown handlers.
        f->installEventFilter(this);
        return f;
    };

    GroupBox1 = new QGroupBox(QStringLiteral("Replace text"), m_form);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ToolWindow::setFont(GroupBox1, 12);
    GroupBox1->setGeometry(kBoxLeft, kBoxTop, 658, 439);
    GroupBox1_Open(GroupBox1);

    StaticText1 = label("StaticText1", QStringLiteral("nr / current filename"), 36, 44, 200, 20, 12, true);

    lstboxCurrentFilenames = new QTreeWidget(GroupBox1);
    lstboxCurrentFilenames->setObjectName(QStringLiteral("lstboxCurrentFilenames"));
    lstboxCurrentFilenames->setColumnCount(2);
    lstboxCurrentFilenames->setHeaderHidden(true);
    lstboxCurrentFilenames->setRootIsDecorated(false);
    lstboxCurrentFilenames->setSelectionMode(QAbstractItemView::SingleSelection);
    lstboxCurrentFilenames->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstboxCurrentFilenames->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The columns are as wide as their widest text or the list: a long name
    // scrolls into sight.
    lstboxCurrentFilenames->header()->setStretchLastSection(false);
    // Watches the viewport and not the list, because a scroll bar that appears narrows the
    // viewport while the list keeps its size.
    lstboxCurrentFilenames->viewport()->installEventFilter(this);
    ToolWindow::setFont(lstboxCurrentFilenames, 12);
    inBox(lstboxCurrentFilenames, 36, 65, 230, 285);
    connect(lstboxCurrentFilenames, &QTreeWidget::itemSelectionChanged, this,
            [this] { guarded([this] { lstboxCurrentFilenames_Change(lstboxCurrentFilenames); }); });

    Separator1 = new QFrame(GroupBox1);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    inBox(Separator1, 36, 362, 629, 4);

    StaticText2 = label("StaticText2", QStringLiteral("replace this text"), 277, 184, 120, 20, 12, true);
    edtfield_rplthis = field("edtfield_rplthis", 277, 209);
    // textChanged also fires for setText, unlike textEdited. The presets rely on this to refresh
    // the preview.
    connect(edtfield_rplthis, &QLineEdit::textChanged, this,
            [this] { guarded([this] { edtfield_rplthis_TextChange(edtfield_rplthis); }); });

    StaticText3 = label("StaticText3", QStringLiteral("with this new text"), 277, 303, 135, 20, 12, true);
    edtfield_rplthat = field("edtfield_rplthat", 277, 328);
    connect(edtfield_rplthat, &QLineEdit::textChanged, this,
            [this] { guarded([this] { edtfield_rplthat_TextChange(edtfield_rplthat); }); });

    StaticText4 = label("StaticText4", QStringLiteral("search mask"), 277, 65, 100, 20, 12, false);
    edtfield_srchmask = field("edtfield_srchmask", 277, 90);
    connect(edtfield_srchmask, &QLineEdit::textChanged, this,
            [this] { guarded([this] { edtfield_srchmask_TextChange(edtfield_srchmask); }); });

    StaticText5 = label("StaticText5", QStringLiteral("preview"), 416, 44, 100, 20, 12, true);

    lstboxPreView = new QListWidget(GroupBox1);
    lstboxPreView->setObjectName(QStringLiteral("lstboxPreView"));
    lstboxPreView->setSelectionMode(QAbstractItemView::SingleSelection);
    lstboxPreView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstboxPreView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One line each: the rows need not be measured one by one; all take the
    // widest row's size, so a long name scrolls into sight whole.
    lstboxPreView->setUniformItemSizes(true);
    lstboxPreView->setTextElideMode(Qt::ElideNone);
    // Kept in a member because showPreview tells the delegate the widest row after each change. A
    // view does not take ownership of its delegate, so its lifetime does not follow from
    // setItemDelegate.
    m_previewRows = new ListWidths::WidestRowDelegate(lstboxPreView);
    lstboxPreView->setItemDelegate(m_previewRows);
    ToolWindow::setFont(lstboxPreView, 12);
    inBox(lstboxPreView, 416, 65, 249, 285);

    chkBoxAllGroups = new QCheckBox(QStringLiteral("All files / all groups"), GroupBox1);
    chkBoxAllGroups->setObjectName(QStringLiteral("chkBoxAllGroups"));
    ToolWindow::setFont(chkBoxAllGroups, 12);
    inBox(chkBoxAllGroups, 36, 378, 161, 20);
    // toggled fires for changes made in code as well as for clicks; clicked would miss a
    // setChecked.
    connect(chkBoxAllGroups, &QCheckBox::toggled, this,
            [this] { guarded([this] { chkBoxAllGroups_Action(chkBoxAllGroups); }); });

    noRenamingOfFiles = new QCheckBox(QStringLiteral("No renaming of files, just update SFZ"), GroupBox1);
    noRenamingOfFiles->setObjectName(QStringLiteral("noRenamingOfFiles"));
    ToolWindow::setFont(noRenamingOfFiles, 12);
    inBox(noRenamingOfFiles, 36, 410, 272, 20);
    // preset() changes this box with setChecked, so the signal has to be toggled for the list and
    // caption to follow.
    connect(noRenamingOfFiles, &QCheckBox::toggled, this,
            [this] { guarded([this] { noRenamingOfFiles_Action(noRenamingOfFiles); }); });

    StaticText6 = label("StaticText6",
                        QStringLiteral("%nr% = root key number\n%nn% = root key name\n"
                                       "%gr% = group number\n%gn% = group name"),
                        277, 243, 128, 58, 10, false);
    StaticText7 = label("StaticText7", QStringLiteral("* = replace all"), 278, 167, 128, 15, 12, false);
    StaticText8 = label("StaticText8",
                        QStringLiteral("Please be careful!\nRenaming files can lead to missing sounds if the "
                                       "files are used in other sfz files! Only the currently loaded sfz "
                                       "file is updated!"),
                        307, 371, 352, 82, 12, true);
    StaticText8->setWordWrap(true);
    // Works on a copy of the palette, so only this label turns red.
    QPalette red = StaticText8->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    StaticText8->setPalette(red);

    PushButton1 = ToolWindow::pushButton(m_form, "PushButton1", "Replace", {472, 461, 206, 22}, true);
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { guarded([this] { PushButton1_Action(PushButton1); }); });

    PushButton2 = ToolWindow::pushButton(m_form, "PushButton2", "Cancel", {20, 461, 206, 22});
    connect(PushButton2, &QPushButton::clicked, this,
            [this] { guarded([this] { PushButton2_Action(PushButton2); }); });

    // Inside the box by its indexes (the search mask after the two replace
    // fields), then the two buttons.
    ToolWindow::chainTabOrder({lstboxCurrentFilenames, edtfield_rplthis, edtfield_rplthat, edtfield_srchmask,
                               lstboxPreView, chkBoxAllGroups, noRenamingOfFiles, PushButton1, PushButton2});

    // Comes after the last control is made: once GroupBox1 exists, placeControls touches the
    // lists, boxes and buttons without testing them for null.
    placeControls();
}

void wndwRenameCurrentFilenames::placeControls()
{
    // The bar counts only while it is a child of this window. Once released its height is taken as
    // 0 and the form fills the whole window.
    const int barHeight = m_bar && m_bar->parentWidget() == this ? m_bar->sizeHint().height() : 0;
    if (m_bar && m_bar->parentWidget() == this)
        m_bar->setGeometry(0, 0, width(), barHeight);
    m_form->setGeometry(0, barHeight, width(), height() - barHeight);
    // Before the controls exist there is only the form to place.
    if (!GroupBox1)
        return;
    // Each control keeps the distance to the edges it is anchored to.
    const int dw = m_form->width() - kWidth;
    // The growth over the base size is handed out by anchor. In a window 798 wide dw is 100: the
    // preview grows from 249 to 349 and the Replace button moves from 472 to 572, while the file
    // list keeps its width of 230. Extra height goes to both lists and pushes down what lies below
    // them.
    const int dh = m_form->height() - kHeight;
    auto inBox = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(left - kBoxLeft, top - kBoxTop, width, height);
    };
    GroupBox1->setGeometry(kBoxLeft, kBoxTop, 658 + dw, 439 + dh);
    inBox(lstboxCurrentFilenames, 36, 65, 230, 285 + dh);
    inBox(Separator1, 36, 362 + dh, 629 + dw, 4);
    inBox(lstboxPreView, 416, 65, 249 + dw, 285 + dh);
    inBox(chkBoxAllGroups, 36, 378 + dh, 161, 20);
    inBox(noRenamingOfFiles, 36, 410 + dh, 272, 20);
    inBox(StaticText8, 307, 371 + dh, 352 + dw, 82);
    PushButton1->setGeometry(472 + dw, 461 + dh, 206, 22);
    PushButton2->setGeometry(20, 461 + dh, 206, 22);
    // The list may have a new size now, so its columns are shared out again.
    fitColumns();
}

void wndwRenameCurrentFilenames::fitColumns()
{
    // The numbers take at least their old share of the list, the names the
    // rest; each at least as much as its widest text asks.
    QTreeWidget* list = lstboxCurrentFilenames;
    const int listWidth = list->viewport()->width();
    // With a viewport 228 wide the numbers get 34 by integer division and the names 194. If the
    // longest name needs 300, its column becomes 300 wide; the sum of 334 exceeds the viewport and
    // the list scrolls sideways.
    const int numbers = std::max(listWidth * 15 / 100, m_columnNeeds[0]);
    list->setColumnWidth(0, numbers);
    list->setColumnWidth(1, std::max(listWidth - numbers, m_columnNeeds[1]));
}

void wndwRenameCurrentFilenames::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, then the controls are placed by the new size.
    QDialog::resizeEvent(event);
    placeControls();
}

void wndwRenameCurrentFilenames::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Cancel; neither button is the default, so Return
    // presses nothing.
    if (ToolWindow::clickOnEscape(event, PushButton2))
        return;
    // Caught before QDialog sees it, since the base class would look for a default button to
    // press. Key_Enter is the one on the numeric keypad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool wndwRenameCurrentFilenames::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll bar that comes or goes changes the room of the names.
    if (event->type() == QEvent::Resize && lstboxCurrentFilenames && watched == lstboxCurrentFilenames->viewport())
        fitColumns();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Stays false for other watched objects, and the three handlers below return false too, so
        // every key press reaches its field.
        bool consumed = false;
        if (watched == edtfield_rplthis)
            consumed = edtfield_rplthis_KeyDown(edtfield_rplthis, key->text());
        else if (watched == edtfield_rplthat)
            consumed = edtfield_rplthat_KeyDown(edtfield_rplthat, key->text());
        else if (watched == edtfield_srchmask)
            consumed = edtfield_srchmask_KeyDown(edtfield_srchmask, key->text());
        if (consumed)
            return true;
    }
    // Whatever was not consumed goes to the base class, which decides whether the event travels
    // on.
    return QDialog::eventFilter(watched, event);
}

// ---- control handlers ----

void wndwRenameCurrentFilenames::GroupBox1_Open(QGroupBox*) {}

void wndwRenameCurrentFilenames::lstboxCurrentFilenames_Change(QTreeWidget*)
{
    // Selecting a listed file has no effect.
}

void wndwRenameCurrentFilenames::edtfield_rplthis_TextChange(QLineEdit*)
{
    UpdatePreViewList();
}

bool wndwRenameCurrentFilenames::edtfield_rplthis_KeyDown(QLineEdit*, const QString&)
{
    // False means the key was not consumed, so the field types it as usual.
    return false;
}

void wndwRenameCurrentFilenames::edtfield_rplthat_TextChange(QLineEdit*)
{
    UpdatePreViewList();
}

bool wndwRenameCurrentFilenames::edtfield_rplthat_KeyDown(QLineEdit*, const QString&)
{
    return false;
}

void wndwRenameCurrentFilenames::edtfield_srchmask_TextChange(QLineEdit*)
{
    UpdatePreViewList();
}

bool wndwRenameCurrentFilenames::edtfield_srchmask_KeyDown(QLineEdit*, const QString&)
{
    return false;
}

void wndwRenameCurrentFilenames::chkBoxAllGroups_Action(QCheckBox*)
{
    // Another set of zones comes into question, so the list is rebuilt; that call refreshes the
    // preview as well.
    ListeFuellenMitFilenames();
}

void wndwRenameCurrentFilenames::noRenamingOfFiles_Action(QCheckBox*)
{
    // The list depends on this box too: with renaming on disk, zones that are not renameable are
    // left out.
    ListeFuellenMitFilenames();
    WieMussDerPushButton1Heissen();
}

void wndwRenameCurrentFilenames::PushButton1_Action(QPushButton*)
{
    // Asks first, then plans, then applies. Before the plan has passed, each early return leaves
    // the instrument and the fields as they were.
    Host& host = m_ins.host();
    const bool namesOnly = noRenamingOfFiles->isChecked();
    const int answer = host.ask(namesOnly ? QStringLiteral("Do you really want to rename sample names?")
                                          : QStringLiteral("Do you really want to rename files on disk?"),
                                {QStringLiteral("Yes"), QStringLiteral("No")});
    // Only 0, the position of "Yes" in the list of answers, goes on.
    if (answer != 0)
        return;

    SampleRename::Request request;
    request.carried = sfzSampleNameProblem; // the instrument is saved as SFZ text
    request.searchMask = edtfield_srchmask->text();
    request.replaceThis = edtfield_rplthis->text();
    request.withThis = edtfield_rplthat->text();
    // Uses the group remembered at opening, the same one the list was filled from, so what is
    // renamed belongs to the group that was shown.
    request.group = m_group;
    request.allGroups = chkBoxAllGroups->isChecked();
    request.namesOnly = namesOnly;
    // Planning covers the whole request before anything is applied, so a clash in one name holds
    // back all of them.
    const SampleRename::Plan plan = SampleRename::planSampleRename(m_ins, request);
    if (plan.refused()) {
        // Nothing is renamed; the window stays open for other patterns.
        host.showMessage(QStringLiteral("Nothing was renamed: some new names clash."),
                         plan.clashes.join(u'\n'));
        return;
    }

    // Reached only with an accepted plan, so a refused attempt does not cost the user the
    // selection.
    m_ins.SelectNone();
    edtfield_srchmask->setEnabled(false);
    edtfield_rplthis->setEnabled(false);
    edtfield_rplthat->setEnabled(false);
    SampleRename::Result result;
    // Without zones the result keeps its default value, and the window closes like after any other
    // run.
    if (!m_ins.ZoneSamples.empty()) {
        // The flag lives to the end of this block only, so it is gone before the window closes and
        // the host is asked to refresh.
        UpdateFlagSetClear flag(m_ins);
        result = SampleRename::applySampleRename(m_ins, plan);
    }
    edtfield_srchmask->setEnabled(true);
    edtfield_rplthis->setEnabled(true);
    edtfield_rplthat->setEnabled(true);
    // Closing comes before the host calls, so the refresh and any message appear once this window
    // is out of the way.
    close();

    // The host hears of the changed files first and then updates its fields; names that could not
    // be changed are reported after that.
    host.sampleFilesChanged();
    host.CheckGroupsUndPasseFelderAn();
    if (!result.notRenamed.isEmpty())
        host.showMessage(namesOnly ? QStringLiteral("Some sample names were not changed.")
                                   : QStringLiteral("Some sample files were not renamed."),
                         result.notRenamed.join(u'\n'));
    m_ins.CheckIfFilesExist(true);
}

void wndwRenameCurrentFilenames::PushButton2_Action(QPushButton*)
{
    close();
}

// ---- the menu bar ----

QAction* wndwRenameCurrentFilenames::mnuPresets() const
{
    // Items are looked up by name in the shared bar on each call, not stored. The result is null
    // when there is no bar; the accessors below work alike.
    return m_bar ? m_bar->item(QStringLiteral("mnuPresets")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::PresetsSamplexLayerRootKey() const
{
    return m_bar ? m_bar->item(QStringLiteral("PresetsSamplexLayerRootKey")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::PresetsSampleRootKeyName() const
{
    return m_bar ? m_bar->item(QStringLiteral("PresetsSampleRootKeyName")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::UntitledMenu2() const
{
    return m_bar ? m_bar->item(QStringLiteral("UntitledMenu2")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::mnu_flac2wav() const
{
    return m_bar ? m_bar->item(QStringLiteral("mnu_flac2wav")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::mnu_wav2flac() const
{
    return m_bar ? m_bar->item(QStringLiteral("mnu_wav2flac")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::UntitledMenu3() const
{
    return m_bar ? m_bar->item(QStringLiteral("UntitledMenu3")) : nullptr;
}

QAction* wndwRenameCurrentFilenames::PresetsResetfields() const
{
    return m_bar ? m_bar->item(QStringLiteral("PresetsResetfields")) : nullptr;
}

void wndwRenameCurrentFilenames::_AddMenuHandler(const QString& itemName, std::function<bool()> handler)
{
    // Inserting a name that is there already replaces its handler.
    m_menuHandlers.insert(itemName, std::move(handler));
}

void wndwRenameCurrentFilenames::AddMenuHandlers(wndwRenameCurrentFilenames* target)
{
    // The lambdas hold a bare pointer to target, which is sound as long as they stay in target's
    // own map and go when it goes.
    target->_AddMenuHandler(QStringLiteral("mnu_wav2flac"), [target] { return target->_mnu_wav2flac_Action(); });
    target->_AddMenuHandler(QStringLiteral("mnu_flac2wav"), [target] { return target->_mnu_flac2wav_Action(); });
    target->_AddMenuHandler(QStringLiteral("PresetsResetfields"),
                            [target] { return target->_PresetsResetfields_Action(); });
    target->_AddMenuHandler(QStringLiteral("PresetsSamplexLayerRootKey"),
                            [target] { return target->_PresetsSamplexLayerRootKey_Action(); });
    target->_AddMenuHandler(QStringLiteral("PresetsSampleRootKeyName"),
                            [target] { return target->_PresetsSampleRootKeyName_Action(); });
}

bool wndwRenameCurrentFilenames::runMenuHandler(const QString& itemName)
{
    const auto it = m_menuHandlers.constFind(itemName);
    // Items without an entry, such as mnuPresets, end here; false tells the caller that nothing
    // was run.
    if (it == m_menuHandlers.cend())
        return false;
    // A copy, so the running handler stays intact even if the map changes during the call.
    const std::function<bool()> handler = *it;
    guarded([&] { handler(); });
    // True means a handler was found and called. The handler's own return value is dropped.
    return true;
}

void wndwRenameCurrentFilenames::Event_Open()
{
    // The owner may leave stopPreview empty, and calling an empty std::function would throw.
    if (m_owner.stopPreview)
        m_owner.stopPreview();
    App::keepBelowMenuBar(this);
    // Has to be set before the list is filled, which filters by it. It then stays as it is while
    // the window is open, whatever group is shown later.
    m_group = m_ins.SelectedGroup;
    ListeFuellenMitFilenames();
    WieMussDerPushButton1Heissen();
}

// ---- presets ----

namespace {

// Fills the form as if the user had typed. Qt signals a change only when a value differs, so a
// preset that is already in place refreshes nothing.
void preset(wndwRenameCurrentFilenames& w, const char* replaceThis, const char* withThis, bool namesOnly)
{
    // In this order; each change refreshes through its own handler.
    w.edtfield_srchmask->setText(QString());
    w.edtfield_rplthis->setText(QString::fromUtf8(replaceThis));
    w.edtfield_rplthat->setText(QString::fromUtf8(withThis));
    // Set last, so that the rebuild of the list, if the box changes, already works with the new
    // texts.
    w.noRenamingOfFiles->setChecked(namesOnly);
}

} // namespace

bool wndwRenameCurrentFilenames::_mnu_wav2flac_Action()
{
    // Ticks the names-only box, so ".wav" turns into ".flac" in the mapping while the files on
    // disk keep their names.
    preset(*this, ".wav", ".flac", true);
    return false;
}

bool wndwRenameCurrentFilenames::_mnu_flac2wav_Action()
{
    preset(*this, ".flac", ".wav", true);
    return false;
}

bool wndwRenameCurrentFilenames::_PresetsResetfields_Action()
{
    // Clears all three fields and returns to renaming on disk; the "All files / all groups" box is
    // left as it is.
    preset(*this, "", "", false);
    return false;
}

bool wndwRenameCurrentFilenames::_PresetsSamplexLayerRootKey_Action()
{
    // The star replaces the whole name. The new one is built from "sample_x", the group number, an
    // underscore and the root key number.
    preset(*this, "*", "sample_x%gr%_%nr%", false);
    return false;
}

bool wndwRenameCurrentFilenames::_PresetsSampleRootKeyName_Action()
{
    preset(*this, "*", "sample_%nn%", false);
    return false;
}

// ---- lists and caption ----

void wndwRenameCurrentFilenames::ListeFuellenMitFilenames()
{
    // Rebuilds the file list from the zones and ends with a fresh preview. clear() deletes the old
    // items, so no pointer to a row may be kept across this call.
    lstboxCurrentFilenames->clear();
    // With no zones this is -1, so the loop below does not run and both lists end up empty.
    const qint64 last = static_cast<qint64>(m_ins.ZoneSamples.size()) - 1;
    const qint64 shown = m_group;
    const bool allGroups = chkBoxAllGroups->isChecked();
    const bool namesOnly = noRenamingOfFiles->isChecked();
    // A zone whose name is listed already (listKey) gets no row of its own;
    // the listed names are kept beside the rows, so each zone costs one
    // look-up, and the rows go in at once.
    QSet<QString> listed;
    QList<QTreeWidgetItem*> rows;
    SampleRename::RenameableFiles renameable(m_ins);
    for (qint64 i = 0; i <= last; ++i) {
        const mp_Zones& z = m_ins.ZoneSamples[static_cast<size_t>(i)];
        if (z.GroupNumber != shown && !allGroups)
            continue;
        // Names that differ only in case or outer blanks share a key: "Kick.wav" and " kick.WAV"
        // get one row, that of the zone with the lower index.
        const QString key = listKey(z.Samplename);
        if (listed.contains(key))
            continue;
        // Asked after the cheaper tests, and not at all for names only. The key is not yet noted
        // at this point, so a zone turned down here does not keep a later one with the same name
        // off the list.
        if (!namesOnly && !renameable(i))
            continue;
        listed.insert(key);
        // The first column holds the zone's index and not the row number, as duplicates and other
        // groups leave gaps. UpdatePreViewList reads it back to find the zone.
        rows << new QTreeWidgetItem(QStringList({QString::number(i), z.Samplename}));
    }
    // The tree takes ownership of the items; rows still points to them and serves for measuring
    // below.
    lstboxCurrentFilenames->addTopLevelItems(rows);
    for (int c = 0; c < 2; ++c) {
        const ListWidths::Widest widest = ListWidths::widestRow(lstboxCurrentFilenames->font(), int(rows.size()),
                                                                [&](int r) { return rows[r]->text(c); });
        // The row is negative when there was nothing to measure. The index is then invalid, and
        // the need is set to 0 without using it.
        const QModelIndex index = lstboxCurrentFilenames->model()->index(widest.row, c);
        m_columnNeeds[c] = widest.row < 0 ? 0 : ListWidths::hintWidth(lstboxCurrentFilenames, index) + widest.slack;
    }
    // Follows the loop because it reads m_columnNeeds.
    fitColumns();
    UpdatePreViewList();
}

void wndwRenameCurrentFilenames::UpdatePreViewList()
{
    // Works on the rows as they are listed, so the zone indexes in them must still match
    // ZoneSamples. Whoever adds or removes zones has to refill the list first.
    const int rows = lstboxCurrentFilenames->topLevelItemCount();
    const QString mask = edtfield_srchmask->text();
    const QString replaceThis = edtfield_rplthis->text();
    const QString withThis = edtfield_rplthat->text();
    const bool onDisk = !noRenamingOfFiles->isChecked();
    QStringList names;
    names.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const qint64 zone = zoneOfRow(lstboxCurrentFilenames->topLevelItem(r)->text(0));
        const QString newName = rf_renamefile(zone, mask, replaceThis, withThis);
        // A row whose rule gives no new name is left out, so the preview can be shorter than the
        // file list and its rows need not stand beside their sources.
        if (newName.isEmpty())
            continue;
        // On disk the file keeps its sub-folder when the rule's result names none.
        names << (onDisk ? SampleRename::nameOnDisk(m_ins.ZoneSamples[size_t(zone)].Samplename, newName) : newName);
    }
    showPreview(names);
}

void wndwRenameCurrentFilenames::showPreview(const QStringList& names)
{
    // Only the rows whose text changes are touched: a keystroke often changes
    // a few names, and the list's rows are many.
    const int shownRows = lstboxPreView->count();
    // Rows up to this count exist on both sides and are updated in place. Going from 5 rows to 3,
    // common is 3 and rows 3 and 4 are removed; going from 3 to 5, three are compared and two
    // added.
    const int common = std::min<int>(shownRows, names.size());
    if (shownRows > names.size())
        lstboxPreView->model()->removeRows(common, shownRows - common);
    for (int k = 0; k < common; ++k) {
        QListWidgetItem* item = lstboxPreView->item(k);
        // Setting a text makes the view update that row even if it is the same, so equal texts are
        // skipped.
        if (item->text() != names[k])
            item->setText(names[k]);
    }
    if (names.size() > common)
        lstboxPreView->addItems(names.mid(common));
    // Measured over all names each time, since the row that was widest may be the one that got
    // shorter or went away.
    m_previewRows->setRow(
        ListWidths::widestRow(lstboxPreView->font(), int(names.size()), [&](int r) { return names[r]; }));
}

qint64 wndwRenameCurrentFilenames::zoneOfRow(const QString& column0)
{
    // The list writes plain digits; any other text is read as a number with
    // its fraction dropped.
    bool digits = false;
    const qint64 zone = column0.toLongLong(&digits);
    return digits ? zone : static_cast<qint64>(column0.toDouble());
}

QString wndwRenameCurrentFilenames::listKey(const QString& name)
{
    // Serves for comparing only; the row itself shows the name as the zone has it.
    return name.trimmed().toLower();
}

QString wndwRenameCurrentFilenames::rf_renamefile(qint64 zoneIndex, const QString& searchMask,
                                                  const QString& replaceThis, const QString& withThis) const
{
    return SampleRename::rf_renamefile(m_ins, zoneIndex, searchMask, replaceThis, withThis);
}

bool wndwRenameCurrentFilenames::GibtEsDateiAufFestplatte(qint64 zoneIndex) const
{
    return SampleRename::GibtEsDateiAufFestplatte(m_ins, zoneIndex);
}

void wndwRenameCurrentFilenames::WieMussDerPushButton1Heissen()
{
    // Called at opening and whenever the box changes, so the button says whether files on disk
    // will be touched.
    PushButton1->setText(noRenamingOfFiles->isChecked() ? QStringLiteral("Replace text in SFZ only")
                                                        : QStringLiteral("Rename files and update SFZ"));
}
