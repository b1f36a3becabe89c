/*
 * Creates every control, action and menu of the main window in code and then lets the bind
 * functions attach their behaviour. buildForm stacks horizontal bands in one vertical layout,
 * between a menu bar and a status bar, and stores each object in a field that the bind functions
 * and event handlers use afterwards. Runs of similar buttons and menu items come from small tables
 * whose rows hold the address of the field to fill. Qt's parent ownership frees nearly everything;
 * the picture list has no parent and is deleted by hand.
 */
#include "form3.h"

#include "finddialog.h"
#include "flatbutton.h"
#include "imagelist.h"
#include "pagetabset.h"
#include "printpreview.h"
#include "rulerpanel.h"
#include "settings.h"
#include "snapsplitter.h"
#include "toolbutton.h"
#include "updown.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace zorlant {

namespace {

// Sizes are in pixels rather than points, so the text keeps its proportion to the fixed pixel
// heights and widths in buildForm whatever the screen's logical resolution.
QFont sansSerif(int pixelSize, bool bold = false) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Returns the pointer with its own type, so that creating, naming and storing a widget fit in one
// expression. The name is read as Latin-1; captions with Turkish letters go through QStringLiteral
// or fromUtf8 instead.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Changes only the Window colour in a copy of the widget's palette. The automatic fill is needed
// because a plain child widget otherwise leaves its background to its parent and the colour would
// not show.
void paintBackground(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The owner deletes the action but gives its shortcut no place to act: a shortcut works only once
// the action has been added to a widget, as the addAction loop in buildForm does for the window.
QAction* makeAction(QObject* owner, const char* name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

} // namespace

TForm3::TForm3(QWidget* parent) : TForm3(Options{}, parent) {}

// The order matters: the bind functions work on the fields that buildForm fills, and
// bindEditActions also copies shortcuts and states from the finished actions. FormCreate runs
// last, so that signals it causes already find their connections. Without runStartup the window is
// built and bound but the startup step is left out.
TForm3::TForm3(Options options, QWidget* parent) : QMainWindow(parent) {
    buildForm();
    bindStartup();
    bindLaunchCounter();
    bindSections();
    bindReading();
    bindSaving();
    bindPreviewPages();
    bindPreviewEvents();
    bindMenus();
    bindDocList();
    bindFormatting();
    bindRuler();
    bindEditActions();
    if (options.runStartup)
        runGuarded([this] { FormCreate(); });
}

TForm3::~TForm3() {
    // Has to come first: the child controls are destroyed later, by the base class destructors,
    // and the connections to this window would still be live while the focus moves among them.
    unbindEditActions();
    // Created without a parent, so no one else deletes it. Buttons and actions keep their own
    // QIcon copies and do not need the list any more.
    delete ImageList1;
    ImageList1 = nullptr;
}

void TForm3::buildForm() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("ab"));
    // CustomizeWindowHint switches off the default title bar set, leaving just the hints named
    // here: there is a minimize and a close button but no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFont(sansSerif(11));
    paintBackground(this, QColor(0xC0, 0xC0, 0xC0));
    resize(998, 650);

    // Must exist before the first icon() call further down, which is the one for ToolButton3.
    ImageList1 = new ImageList;
    ZipMaster1 = named(new archive::ZipMaster(this), "ZipMaster1");

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* bands = new QVBoxLayout(central);
    // Without margins or spacing the bands touch. The four top bands have fixed heights, together
    // 65 + 33 + 29 + 26 = 153 pixels when all are shown; the middle band is the one added with a
    // stretch factor and takes the height that is left over.
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    setCentralWidget(central);

    // --- top 1: command bar, buttons at fixed places
    JvXPContainer1 = named(new QFrame(central), "JvXPContainer1");
    JvXPContainer1->setFixedHeight(65);
    JvXPContainer1->setFrameStyle(QFrame::NoFrame);
    struct ButtonPlace {
        FlatButton** field;
        const char* name;
        int left;
        int width;
        const char* caption;
    };
    // The buttons stand edge to edge without a layout: each left is the previous left plus width,
    // as 21 + 75 = 96 and 96 + 83 = 179. Changing one width means moving every row after it. The
    // rows also set the creation order, and with it the default Tab order from left to right.
    const ButtonPlace places[] = {
        {&JvXPButton6, "JvXPButton6", 21, 75, "Mali Tablolar"},
        {&JvXPButton5, "JvXPButton5", 96, 83, "Tekdüzen Hesap Planı"},
        {&JvXPButton7, "JvXPButton7", 179, 88, "Velkur Kavram ve Politikaları"},
        {&JvXPButton4, "JvXPButton4", 267, 88, "Dosyalarım"},
        {&JvXPButton3, "JvXPButton3", 355, 64, "Yazdır"},
        {&JvXPButton1, "JvXPButton1", 419, 64, "Yardım"},
        {&JvXPButton2, "JvXPButton2", 483, 64, "Çıkış"},
    };
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    tahoma.setBold(true);
    for (const ButtonPlace& p : places) {
        auto* b = named(new FlatButton(QString::fromUtf8(p.caption), JvXPContainer1), p.name);
        b->setFont(tahoma);
        b->setGeometry(p.left, 0, p.width, 60);
        *p.field = b;
    }
    Button8 = named(new QPushButton(QStringLiteral("Button8"), JvXPContainer1), "Button8");
    // An explicit hide() outlasts the showing of the parent, so the control exists and can be used
    // through its field but stays out of sight. In the tool bars below, a control hidden this way
    // also takes no room in the layout.
    Button8->hide();
    Edit2 = named(new QLineEdit(QStringLiteral("Edit2"), JvXPContainer1), "Edit2");
    Edit2->hide();
    Edit3 = named(new QLineEdit(QStringLiteral("Edit3"), JvXPContainer1), "Edit3");
    Edit3->hide();
    bands->addWidget(JvXPContainer1);

    // --- top 2: editor tool bar
    ToolBar1 = named(new QFrame(central), "ToolBar1");
    ToolBar1->setAccessibleName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(33);
    paintBackground(ToolBar1, QColor(0x70, 0x36, 0x14));
    auto* tb1 = new QHBoxLayout(ToolBar1);
    tb1->setContentsMargins(0, 2, 0, 2);
    tb1->setSpacing(0);
    StaticText1 = named(new QLabel(QStringLiteral("VELKUR"), ToolBar1), "StaticText1");
    StaticText1->setFixedSize(88, 22);
    StaticText1->setFont(sansSerif(13, true));
    {
        QPalette pal = StaticText1->palette();
        pal.setColor(QPalette::Window, QColor(0x71, 0x1C, 0x0F));
        pal.setColor(QPalette::WindowText, QColor(0xD2, 0xFF, 0xF9));
        StaticText1->setPalette(pal);
        StaticText1->setAutoFillBackground(true);
    }
    Edit1 = named(new QLineEdit(QStringLiteral("Saklanacak dosya adını buraya giriniz"), ToolBar1), "Edit1");
    Edit1->setFixedSize(189, 22);
    // A line edit stops at 32767 characters by default; the prompt takes a name of any length.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit1->setAccessibleName(QStringLiteral("Dosya adı"));
    ToolButton3 = named(new QToolButton(ToolBar1), "ToolButton3");
    ToolButton3->setIcon(ImageList1->icon(20));
    ToolButton3->setAccessibleName(QStringLiteral("Kaydet"));
    FontSize = named(new QLineEdit(QStringLiteral("10"), ToolBar1), "FontSize");
    FontSize->setFixedSize(27, 22);
    FontSize->setAccessibleName(QStringLiteral("Yazı boyutu"));
    UpDown1 = named(new UpDown(ToolBar1), "UpDown1");
    UpDown1->setFixedSize(15, 22);
    // The starting text of FontSize, 10, lies inside this range; the two have to be kept in step
    // if either is changed.
    UpDown1->setRange(6, 100);
    UpDown1->setIncrement(1);
    UpDown1->setWrap(false);
    UpDown1->setAssociate(FontSize);
    Button2 = named(new QPushButton(QStringLiteral("Button2"), ToolBar1), "Button2");
    Button2->hide();
    struct ToolPlace {
        QToolButton** field;
        const char* name;
        const char* accessible;
        int picture; // in ImageList1; 26 is the bold B the menus share
    };
    // The rows give name, picture and field, but not the place on the bar: that comes from the
    // addWidget loop further down, and size and focus policy from another loop. A new button has
    // to be entered in all three.
    const ToolPlace tools[] = {
        {&ItalicButton, "ItalicButton", "İtalik", 27},
        {&BoldButton, "BoldButton", "Kalın", 26},
        {&UnderlineButton, "UnderlineButton", "Altı çizili", 28},
        {&BulletsButton, "BulletsButton", "Madde imleri", 29},
        {&LeftAlign, "LeftAlign", "Sola hizala", 30},
        {&RightAlign, "RightAlign", "Sağa hizala", 31},
        {&CenterAlign, "CenterAlign", "Ortala", 32},
    };
    for (const ToolPlace& t : tools) {
        auto* b = named(new ToolButton(ToolBar1), t.name);
        b->setAccessibleName(QString::fromUtf8(t.accessible));
        b->setIcon(ImageList1->icon(t.picture));
        b->setCheckable(true);
        *t.field = b;
    }
    FontName = named(new QComboBox(ToolBar1), "FontName");
    FontName->setEditable(true);
    FontName->setMaxVisibleItems(10);
    FontName->setFixedWidth(141);
    FontName->setAccessibleName(QStringLiteral("Yazı tipi"));
    // Pressing Enter on a typed font name leaves the list as it is; by default an editable combo
    // box would append the text as a new entry.
    FontName->setInsertPolicy(QComboBox::NoInsert);
    Button6 = named(new QPushButton(QStringLiteral("Dosya Sil"), ToolBar1), "Button6");
    Button6->setFixedSize(100, 22);
    Image1 = named(new QLabel(ToolBar1), "Image1");
    Image1->hide();
    // NoFocus keeps the focus where it was when one of these is clicked. ActionTarget looks at the
    // window's focus widget, so a button that took the focus would leave the edit actions without
    // a target.
    for (QToolButton* b : {ToolButton3, ItalicButton, BoldButton, UnderlineButton, BulletsButton, LeftAlign,
                           RightAlign, CenterAlign}) {
        b->setFixedSize(23, 22);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // The order of these calls is the order on screen. With no margin at the left and no spacing,
    // the fixed widths add up: Edit1 starts at 88, ToolButton3 at 88 + 189 = 277, FontSize at 300
    // and UpDown1 at 327.
    tb1->addWidget(StaticText1);
    tb1->addWidget(Edit1);
    tb1->addWidget(ToolButton3);
    tb1->addWidget(FontSize);
    tb1->addWidget(UpDown1);
    tb1->addWidget(Button2);
    for (QToolButton* b :
         {ItalicButton, BoldButton, UnderlineButton, BulletsButton, LeftAlign, RightAlign, CenterAlign})
        tb1->addWidget(b);
    tb1->addWidget(FontName);
    tb1->addWidget(Button6);
    // Takes up the spare width, so that the controls stay together at the left when the window is
    // wider than they need.
    tb1->addStretch(1);
    bands->addWidget(ToolBar1);

    // --- top 3: preview tool bar
    ToolBar2 = named(new QFrame(central), "ToolBar2");
    ToolBar2->setAccessibleName(QStringLiteral("ToolBar2"));
    ToolBar2->setFixedHeight(29);
    paintBackground(ToolBar2, QColor(0x71, 0x25, 0x0F));
    auto* tb2 = new QHBoxLayout(ToolBar2);
    tb2->setContentsMargins(0, 2, 0, 2);
    tb2->setSpacing(0);
    StaticText2 = named(new QLabel(QStringLiteral("VELKUR"), ToolBar2), "StaticText2");
    StaticText2->setFixedSize(88, 20);
    StaticText2->setFont(sansSerif(13, true));
    {
        // Only the text colour is set. Unlike StaticText1 this label has no fill of its own, and
        // the colour of ToolBar2 shows behind it.
        QPalette pal = StaticText2->palette();
        pal.setColor(QPalette::WindowText, QColor(0xD2, 0xFF, 0xF9));
        StaticText2->setPalette(pal);
    }
    Button1 = named(new QPushButton(QStringLiteral("Yazdır"), ToolBar2), "Button1");
    Button1->setFixedSize(75, 20);
    Button3 = named(new QPushButton(QStringLiteral("Ön İzlemeden çık"), ToolBar2), "Button3");
    Button3->setFixedSize(97, 20);
    CheckBox1 = named(new QCheckBox(QStringLiteral("Güncelle"), ToolBar2), "CheckBox1");
    CheckBox1->hide();
    ZoomComboBox = named(new QComboBox(ToolBar2), "ZoomComboBox");
    ZoomComboBox->addItems(
        {QStringLiteral("Sayfa Genişliği"), QStringLiteral("Sayfa Yüksekliği"), QStringLiteral("Tam Sayfa")});
    // Adding items to an empty combo box selects the first one. Going back to -1 leaves nothing
    // chosen, so that picking the first entry later still counts as a change of index.
    ZoomComboBox->setCurrentIndex(-1);
    ZoomComboBox->hide();
    Button4 = named(new QPushButton(QStringLiteral("Tam Sayfa"), ToolBar2), "Button4");
    Button4->hide();
    Button5 = named(new QPushButton(QStringLiteral("Normal"), ToolBar2), "Button5");
    Button5->hide();
    tb2->addWidget(StaticText2);
    tb2->addWidget(Button1);
    tb2->addWidget(Button3);
    tb2->addWidget(CheckBox1);
    tb2->addWidget(ZoomComboBox);
    tb2->addWidget(Button4);
    tb2->addWidget(Button5);
    tb2->addStretch(1);
    bands->addWidget(ToolBar2);

    // --- top 4: indent ruler
    Ruler = named(new RulerPanel(central), "Ruler");
    Ruler->setFixedHeight(26);
    {
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(11);
        Ruler->setFont(arial);
    }
    Bevel1 = named(new QFrame(Ruler), "Bevel1");
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // Placed by hand for the window's starting width of 998: this line spans all of it, and
    // RulerLine runs from 4 to 994, leaving 4 pixels at either end.
    Bevel1->setGeometry(0, 0, 998, 2);
    RulerLine = named(new QFrame(Ruler), "RulerLine");
    RulerLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    RulerLine->setGeometry(4, 12, 990, 2);
    QFont wingdings(QStringLiteral("Wingdings"));
    wingdings.setPixelSize(11);
    // The three marker characters are picked for the glyphs Wingdings has at those codes, so text
    // and font belong together: in an ordinary font the same codes are accented letters.
    FirstInd = named(new QLabel(QString(QChar(234)), Ruler), "FirstInd");
    FirstInd->setGeometry(2, 2, 10, 9);
    LeftInd = named(new QLabel(QString(QChar(233)), Ruler), "LeftInd");
    LeftInd->setGeometry(0, 12, 12, 11);
    RightInd = named(new QLabel(QString(QChar(241)), Ruler), "RightInd");
    RightInd->setGeometry(575, 14, 9, 12);
    for (QLabel* marker : {FirstInd, LeftInd, RightInd})
        marker->setFont(wingdings);
    bands->addWidget(Ruler);

    // --- middle band: list, editor or preview, web panel
    auto* middle = new QWidget(central);
    middle->setObjectName(QStringLiteral("MiddleBand"));
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    ListBox1 = named(new QListWidget(middle), "ListBox1");
    ListBox1->setFixedWidth(209);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setCursor(Qt::PointingHandCursor);
    ListBox1->setFont(sansSerif(11));
    ListBox1->setAccessibleName(QStringLiteral("Belgeler"));
    RichEdit1 = named(new QTextEdit(middle), "RichEdit1");
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always there keeps the text width constant, so lines do not wrap anew
    // when the text outgrows the view. The horizontal one is not needed, since the editor wraps at
    // its own width by default.
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setAccessibleName(QStringLiteral("Metin"));
    PrintPreview = named(new print::PrintPreview(middle), "PrintPreview");
    JvXPContainer2 = named(new QFrame(middle), "JvXPContainer2");
    JvXPContainer2->setFixedWidth(262);
    auto* webLayout = new QVBoxLayout(JvXPContainer2);
    webLayout->setContentsMargins(0, 0, 0, 0);
    webLayout->setSpacing(0);
    Splitter2 = named(new SnapSplitter(Qt::Vertical, JvXPContainer2), "Splitter2");
    Splitter2->setHandleWidth(9);
    Splitter2->setOpaqueResize(true);
    Splitter2->setChildrenCollapsible(false);
    JvXPContainer3 = named(new QFrame(Splitter2), "JvXPContainer3");
    JvXPContainer3->setMinimumHeight(30);
    JvXPContainer4 = named(new QFrame(Splitter2), "JvXPContainer4");
    JvXPContainer4->setMinimumHeight(30);
    for (QFrame* pane : {JvXPContainer3, JvXPContainer4}) {
        // Starts empty; whatever is added to this layout later fills the pane to its edges.
        auto* l = new QVBoxLayout(pane);
        l->setContentsMargins(0, 0, 0, 0);
    }
    // The order of these two calls puts JvXPContainer3 on top. Neither pane can be dragged below
    // its minimum height of 30, because collapsing is switched off above.
    Splitter2->addWidget(JvXPContainer3);
    Splitter2->addWidget(JvXPContainer4);
    // These are proportions as much as sizes: if the real height is not 385 + 200 plus the 9-pixel
    // handle, QSplitter spreads the difference by their weight. The stretch factors then send
    // later changes in height to the lower pane.
    Splitter2->setSizes({385, 200});
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    webLayout->addWidget(Splitter2);
    row->addWidget(ListBox1);
    // The editor and the preview sit side by side with equal stretch, so when just one of them is
    // visible it gets all the room between the list and the web panel: at the starting width 998 -
    // 209 - 262 = 527 pixels.
    row->addWidget(RichEdit1, 1);
    row->addWidget(PrintPreview, 1);
    row->addWidget(JvXPContainer2);
    bands->addWidget(middle, 1);

    // --- bottom 2: page tabs
    PageNavigator = named(new PageTabSet(central), "PageNavigator");
    {
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(19);
        arial.setBold(true);
        PageNavigator->setFont(arial);
    }
    bands->addWidget(PageNavigator);

    // --- bottom 1: status bar with its two panels
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setFixedHeight(21);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel0 =
        named(new QLabel(QStringLiteral("     ") + Settings::makerLine(), StatusBar1), "StatusPanel0");
    StatusPanel0->setFixedWidth(250);
    StatusPanel1 = named(new QLabel(StatusBar1), "StatusPanel1");
    // Widgets added with addWidget are covered while a temporary showMessage text is up, whereas
    // text put into the labels themselves stays until it is replaced. The second panel has the
    // stretch and takes the width beyond the first one's 250.
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar1);

    // --- action list
    ActionList1 = named(new QObject(this), "ActionList1");
    FileExit1 = makeAction(ActionList1, "FileExit1", QStringLiteral("Çıkış"));
    RichEditBold1 =
        makeAction(ActionList1, "RichEditBold1", QStringLiteral("&Bold"), QKeySequence(Qt::CTRL | Qt::Key_B));
    RichEditItalic1 = makeAction(ActionList1, "RichEditItalic1", QStringLiteral("&Italic"),
                                 QKeySequence(Qt::CTRL | Qt::Key_I));
    RichEditUnderline1 = makeAction(ActionList1, "RichEditUnderline1", QStringLiteral("&Underline"),
                                    QKeySequence(Qt::CTRL | Qt::Key_U));
    RichEditBullets1 = makeAction(ActionList1, "RichEditBullets1", QStringLiteral("&Bullets"));
    RichEditAlignLeft1 = makeAction(ActionList1, "RichEditAlignLeft1", QStringLiteral("Align &Left"));
    RichEditAlignRight1 = makeAction(ActionList1, "RichEditAlignRight1", QStringLiteral("Align &Right"));
    RichEditAlignCenter1 = makeAction(ActionList1, "RichEditAlignCenter1", QStringLiteral("&Center"));
    RichEditStrikeOut1 = makeAction(ActionList1, "RichEditStrikeOut1", QStringLiteral("&Strikeout"));
    SearchFind1 = makeAction(ActionList1, "SearchFind1", QStringLiteral("&Find..."),
                             QKeySequence(Qt::CTRL | Qt::Key_F));
    SearchFindNext1 =
        makeAction(ActionList1, "SearchFindNext1", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    SearchFindNext1->setEnabled(false); // linked to no find action
    SearchReplace1 = makeAction(ActionList1, "SearchReplace1", QStringLiteral("&Replace"));
    SearchFindFirst1 = makeAction(ActionList1, "SearchFindFirst1", QStringLiteral("F&ind First"));
    EditCut1 =
        makeAction(ActionList1, "EditCut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy1 =
        makeAction(ActionList1, "EditCopy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste1 =
        makeAction(ActionList1, "EditPaste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    EditSelectAll1 = makeAction(ActionList1, "EditSelectAll1", QStringLiteral("Select &All"),
                                QKeySequence(Qt::CTRL | Qt::Key_A));
    EditUndo1 =
        makeAction(ActionList1, "EditUndo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Not among the actions added to the window below, so the Delete key goes to the focused
    // control as usual and this action runs when it is triggered.
    EditDelete1 =
        makeAction(ActionList1, "EditDelete1", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
    // setChecked has no effect on an action that is not checkable, so this must be done before any
    // state is shown through them.
    for (QAction* a : {RichEditBold1, RichEditItalic1, RichEditUnderline1, RichEditBullets1,
                       RichEditAlignLeft1, RichEditAlignRight1, RichEditAlignCenter1, RichEditStrikeOut1})
        a->setCheckable(true);
    // Shortcuts act anywhere in the window; the editor's own keys take precedence where it has them.
    for (QAction* a : {FileExit1, RichEditBold1, RichEditItalic1, RichEditUnderline1, SearchFind1,
                       SearchFindNext1, EditCut1, EditCopy1, EditPaste1, EditSelectAll1, EditUndo1})
        addAction(a);
    // Replaces the caption from the button table with that of the exit action, so the action's
    // text is the one that counts.
    JvXPButton2->setText(FileExit1->text());

    // --- main menu
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    setMenuBar(MainMenu1);
    AnaMen1Menu = named(new QMenu(QStringLiteral("  Velkur       "), MainMenu1), "AnaMen1Menu");
    // The menu's entry on the bar is itself an action that belongs to the menu. It is kept in a
    // field so that it can carry a name and an icon.
    AnaMen1 = AnaMen1Menu->menuAction();
    AnaMen1->setObjectName(QStringLiteral("AnaMen1"));
    AnaMen1->setIcon(ImageList1->icon(47));
    MainMenu1->addMenu(AnaMen1Menu);
    Anonimzorlant1 = makeAction(this, "Anonimzorlant1", QStringLiteral("Temel Kavram ve politikaları"));
    Anonimzorlant1->setIcon(ImageList1->icon(43));
    Limitedzorlant1 = makeAction(this, "Limitedzorlant1", QStringLiteral("Mali Tablolar"));
    Limitedzorlant1->setIcon(ImageList1->icon(44));
    Kooperatifler1 = makeAction(this, "Kooperatifler1", QStringLiteral("Tekdüzen Hesap Planı"));
    Kooperatifler1->setIcon(ImageList1->icon(45));
    AnaMen1Menu->addAction(Anonimzorlant1);
    AnaMen1Menu->addAction(Limitedzorlant1);
    AnaMen1Menu->addAction(Kooperatifler1);
    Yardm1 = makeAction(this, "Yardm1", QStringLiteral("  Yardım      "));
    Yardm1->setIcon(ImageList1->icon(38));
    Hakknda2 = makeAction(this, "Hakknda2", QStringLiteral("    Hakkında     "));
    Hakknda2->setIcon(ImageList1->icon(40));
    Exit1 = makeAction(this, "Exit1", QStringLiteral("  Çıkış           "));
    Exit1->setIcon(ImageList1->icon(39));
    // These three go onto the bar as plain actions without a menu, so a click triggers them at
    // once.
    MainMenu1->addAction(Yardm1);
    MainMenu1->addAction(Hakknda2);
    MainMenu1->addAction(Exit1);

    // --- context menu of the editor and the window
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    struct PopupPlace {
        QAction** field;
        const char* name;
        const char* caption;
        int picture;
    };
    // A caption of "-" stands for a separator, and the picture of such a row, -1, is not read. The
    // rows carry no shortcuts or commands; bindEditActions links each remaining item to its
    // action.
    const PopupPlace popup[] = {
        {&Undo1, "Undo1", "Geri Al", 22},
        {&N3, "N3", "-", -1},
        {&Cut1, "Cut1", "Kes", 23},
        {&Copy1, "Copy1", "Kopyala", 25},
        {&Paste1, "Paste1", "Yapıştır", 25},
        {&N6, "N6", "-", -1},
        {&Font1, "Font1", "Tümünü Seç", 13},
        {&Bold1, "Bold1", "Kalın Yazı", 26},
        {&FindFirst1, "FindFirst1", "Ara", 8},
    };
    for (const PopupPlace& p : popup) {
        QAction* a = nullptr;
        // Wrapped in a QByteArray to compare the characters; comparing two plain char pointers
        // would compare addresses.
        if (QByteArray(p.caption) == "-") {
            a = PopupMenu1->addSeparator();
            a->setObjectName(QString::fromLatin1(p.name));
        } else {
            a = makeAction(this, p.name, QString::fromUtf8(p.caption));
            a->setIcon(ImageList1->icon(p.picture));
            PopupMenu1->addAction(a);
        }
        *p.field = a;
    }
    // Needed before bindEditActions runs, since it copies the checked state of RichEditBold1 to
    // this item.
    Bold1->setCheckable(true);
    FindFirst1->setCheckable(true);
    // With this policy a right click emits customContextMenuRequested instead of opening the
    // editor's built-in menu; bindEditActions answers the signal of both the editor and the window
    // with PopupMenu1.
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

bool TForm3::event(QEvent* e) {
    // This one event type is used up here, and true tells Qt that it has been handled. Everything
    // else must go on to QMainWindow, which does the window's layout, painting and closing through
    // the same function.
    if (int(e->type()) == EnableListBoxMessageType) {
        runGuarded([this] { EnableListBoxMessage(); });
        return true;
    }
    return QMainWindow::event(e);
}

// Any number other than 0 means the second panel, here and in setStatusPanelText, so there is no
// out-of-range case. The text is returned as shown, so the first panel's initial text comes with
// its five leading spaces.
QString TForm3::statusPanelText(int panel) const {
    return panel == 0 ? StatusPanel0->text() : StatusPanel1->text();
}

// Replaces the whole text; the leading spaces that set the first panel's initial text off from the
// edge are not added again.
void TForm3::setStatusPanelText(int panel, const QString& text) {
    (panel == 0 ? StatusPanel0 : StatusPanel1)->setText(text);
}

} // namespace zorlant
