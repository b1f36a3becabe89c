#pragma once

#include "dialogs.h"
#include "listitempainter.h"
#include "zipmaster.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QToolButton;

namespace print {
class PrintPreview;
}

namespace zorlant {

class FlatButton;
class FindDialog;
class ImageList;
class RulerPanel;
class UpDown;

// Archive file names of the five sections, opened by bare name from the current directory.
inline const QString ConceptsArchive = QStringLiteral("qztkp.pxo");
inline const QString StatementsArchive = QStringLiteral("qzmtb.pxo");
inline const QString ChartArchive = QStringLiteral("qzhp.pxo");
inline const QString PersonalArchive = QStringLiteral("benim.pxo");
inline const QString HelpArchive = QStringLiteral("yardim.pxo");

// The main window. Controls are public under their form names so tests can drive them; each group
// of handlers lives in the file named for what it does, with its own bind function.
class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        bool runStartup = true; // run the start-up sequence in the constructor
    };
    explicit TForm3(QWidget* parent = nullptr);
    TForm3(Options options, QWidget* parent = nullptr);
    ~TForm3() override;

    // --- command bar
    QFrame* JvXPContainer1 = nullptr;
    FlatButton* JvXPButton1 = nullptr;
    FlatButton* JvXPButton2 = nullptr;
    FlatButton* JvXPButton3 = nullptr;
    FlatButton* JvXPButton4 = nullptr;
    FlatButton* JvXPButton5 = nullptr;
    FlatButton* JvXPButton6 = nullptr;
    FlatButton* JvXPButton7 = nullptr;
    QPushButton* Button8 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;

    // --- editor tool bar
    QFrame* ToolBar1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QLineEdit* FontSize = nullptr;
    UpDown* UpDown1 = nullptr;
    QPushButton* Button2 = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* BoldButton = nullptr;
    QToolButton* UnderlineButton = nullptr;
    QToolButton* BulletsButton = nullptr;
    QToolButton* LeftAlign = nullptr;
    QToolButton* RightAlign = nullptr;
    QToolButton* CenterAlign = nullptr;
    QComboBox* FontName = nullptr;
    QPushButton* Button6 = nullptr;
    QLabel* Image1 = nullptr;

    // --- preview tool bar
    QFrame* ToolBar2 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ZoomComboBox = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

    // --- indent ruler
    RulerPanel* Ruler = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* RulerLine = nullptr;
    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;

    // --- middle band
    QListWidget* ListBox1 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    print::PrintPreview* PrintPreview = nullptr;
    QFrame* JvXPContainer2 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QFrame* JvXPContainer3 = nullptr;
    QFrame* JvXPContainer4 = nullptr;
    // Browser views (made by the web panes plugin, see NavigateWebPanes), made when first needed.
    QWidget* WebBrowser1 = nullptr; // lower pane, in JvXPContainer4
    QWidget* WebBrowser2 = nullptr; // upper pane, in JvXPContainer3

    // --- bottom bands
    QTabBar* PageNavigator = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;

    // --- menus
    QMenuBar* MainMenu1 = nullptr;
    QMenu* AnaMen1Menu = nullptr;
    QAction* AnaMen1 = nullptr;
    QAction* Anonimzorlant1 = nullptr;
    QAction* Limitedzorlant1 = nullptr;
    QAction* Kooperatifler1 = nullptr;
    QAction* Yardm1 = nullptr;
    QAction* Hakknda2 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* N6 = nullptr;
    QAction* Font1 = nullptr;
    QAction* Bold1 = nullptr;
    QAction* FindFirst1 = nullptr;
    ImageList* ImageList1 = nullptr;

    // --- action list
    QObject* ActionList1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* RichEditBold1 = nullptr;
    QAction* RichEditItalic1 = nullptr;
    QAction* RichEditUnderline1 = nullptr;
    QAction* RichEditBullets1 = nullptr;
    QAction* RichEditAlignLeft1 = nullptr;
    QAction* RichEditAlignRight1 = nullptr;
    QAction* RichEditAlignCenter1 = nullptr;
    QAction* RichEditStrikeOut1 = nullptr;
    QAction* SearchFind1 = nullptr;
    QAction* SearchFindNext1 = nullptr;
    QAction* SearchReplace1 = nullptr;
    QAction* SearchFindFirst1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* EditSelectAll1 = nullptr;
    QAction* EditUndo1 = nullptr;
    QAction* EditDelete1 = nullptr;
    FindDialog* FindDialog1 = nullptr; // the find dialog of SearchFind1, made on first use

    // --- zip component and its extraction stream
    archive::ZipMaster* ZipMaster1 = nullptr;
    archive::ZipStream* ExtractedStream = nullptr;

    // --- start-up and window (startup.cpp)
    void FormCreate();
    void DefaultTextFont();
    void Hakknda2Click(QObject* Sender = nullptr);
    void Programdank1Click(QObject* Sender = nullptr);
    void EnableListBoxMessage();
    static constexpr int EnableListBoxMessageType = 1024 + 8;

    // --- launch counter and web panes (launchcounter.cpp)
    QString GetPathPath() const;
    double LaunchCounterStep();                // step 9: returns the launch count
    void ShowWebPanelStep(double launchCount); // step 10
    void NavigateWebPanes(double launchCount); // step 13

    // --- sections (sections.cpp)
    void Anonimzorlant1Click(QObject* Sender = nullptr);
    void Limitedzorlant1Click(QObject* Sender = nullptr);
    void Kooperatifler1Click(QObject* Sender = nullptr);
    void SpeedButton6Click(QObject* Sender = nullptr);
    void SpeedButton9Click(QObject* Sender = nullptr);

    // --- reading a document (reading.cpp)
    void ListBox1Click(QObject* Sender = nullptr);
    void UnzipToRichEdit(const QString& Name);
    void Button8Click(QObject* Sender = nullptr);
    void ShowStartDocument();
    void LoadEditorFromStream(archive::ZipStream* stream);

    // --- saving and deleting (saving.cpp)
    void Edit1Change(QObject* Sender = nullptr);
    void ToolButton3Click(QObject* Sender = nullptr);
    void zipToRichEdit();
    void SetFileName(const QString& name);
    void Button6Click(QObject* Sender = nullptr);
    bool CheckFileSave();
    QString CurrentFileName;

    // --- preview pages and footer (previewpages.cpp)
    void BuildPreviewPages();
    void PrintPreviewNewPage(QObject* Sender = nullptr);
    void SpeedButton1Click(QObject* Sender = nullptr);
    void Button2Click(QObject* Sender = nullptr);
    void Button3Click(QObject* Sender = nullptr);
    void ZoomComboBoxChange(QObject* Sender = nullptr);
    void Button4Click(QObject* Sender = nullptr);

    // --- preview events, page tabs, printing (previewevents.cpp)
    void PrintPreviewChange(QObject* Sender = nullptr);
    void PrintPreviewBeginDoc(QObject* Sender = nullptr);
    void PrintPreviewEndDoc(QObject* Sender = nullptr);
    void PrintPreviewBeforePrint(QObject* Sender = nullptr);
    void PrintPreviewAfterPrint(QObject* Sender = nullptr);
    void PrintPreviewPrintProgress(QObject* Sender, int PageNo, int Progress, bool& AbortIt);
    void PageNavigatorChange(QObject* Sender, int NewTab, bool& AllowChange);
    void Button1Click(QObject* Sender = nullptr);

    // --- owner-drawn menus (menus.cpp)
    void PrepareOwnerDrawMenus(QMenuBar* Menu);
    void DrawItem(QAction* Sender, QPainter& ACanvas, const QRect& ARect, bool Selected);

    // --- owner-drawn document list (doclist.cpp)
    void FormResize(QObject* Sender = nullptr);
    void ListBox1DrawItem(QListWidget* Control, int Index, const QRect& Rect, OwnerDrawState State,
                          QPainter& Canvas);
    void ListBox1MeasureItem(QListWidget* Control, int Index, int& Height);

    // --- text formatting (formatting.cpp)
    QTextCharFormat ActiveTextAttributes() const;
    void SetActiveTextAttributes(const QTextCharFormat& format);
    void LoadFontNames();
    void FontSizeChange(QObject* Sender = nullptr);
    void FontNameChange(QObject* Sender = nullptr);
    void SelectionChange(QObject* Sender = nullptr);
    bool FormatUpdating = false;
    void AddFontNames(const QStringList& faces);   // LoadFontNames with the faces given
    QTextCharFormat SelectionAttributes() const;   // of the selection, or of the insertion point
    void UpdateFormattingActions(QWidget* target); // enabled and checked states from the target

    // --- edit and find actions, context menu (editactions.cpp)
    QWidget* ActionTarget() const; // the window's focused edit control, if any
    void RefreshActions();         // enabled and checked states of every action
    void PopupMenu1Popup(const QPoint& globalPos);

    // --- indent ruler (ruler.cpp)
    void FillRulerTicks();
    void RulerResize(QObject* Sender = nullptr);
    void RulerItemMouseDown(QObject* Sender, int X);
    void RulerItemMouseMove(QObject* Sender, int X);
    void FirstIndMouseUp(QObject* Sender = nullptr);
    void LeftIndMouseUp(QObject* Sender = nullptr);
    void RightIndMouseUp(QObject* Sender = nullptr);
    void PlaceRulerMarkers(); // the three markers from the selection's paragraph
    int RulerDragOffset = 0;
    bool RulerDragging = false;

    // Status bar panel texts (panel 0: maker line, panel 1: open section).
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString& text);

protected:
    bool event(QEvent* e) override;

private:
    // Connects a control's signal to a handler; the handler runs guarded (errors reach the error box).
    template <class Obj, class Signal>
    void bind(Obj* sender, Signal signal, void (TForm3::*handler)(QObject*)) {
        connect(sender, signal, this,
                [this, sender, handler] { runGuarded([&] { (this->*handler)(sender); }); });
    }
    template <class Obj, class Signal> void bind(Obj* sender, Signal signal, void (TForm3::*handler)()) {
        connect(sender, signal, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    }

    void buildForm();         // form3.cpp: every control with its form settings
    void bindStartup();       // startup.cpp
    void bindLaunchCounter(); // launchcounter.cpp
    void bindSections();      // sections.cpp
    void bindReading();       // reading.cpp
    void bindSaving();        // saving.cpp
    void bindPreviewPages();  // previewpages.cpp
    void bindPreviewEvents(); // previewevents.cpp
    void bindMenus();         // menus.cpp
    void bindDocList();       // doclist.cpp
    void bindFormatting();    // formatting.cpp
    void bindRuler();         // ruler.cpp
    void bindEditActions();   // editactions.cpp
    void unbindEditActions(); // editactions.cpp: before the controls go away

    // --- state of the start-up and window handlers
    std::unique_ptr<archive::ZipStream> m_startupStream; // the empty stream of start-up step 2

    // --- state of the sections and reading handlers
    std::unique_ptr<archive::ZipPrompter> m_zipPrompter;
    int m_zipMessages = 0; // boxes the component has shown so far
    // A window command that uses the component. While the component works it runs the event loop,
    // and a section change asked for then cannot reach the component; it is kept and run once the
    // outermost command has ended, so the window always ends on one whole section.
    struct ZipCommand {
        explicit ZipCommand(TForm3& form);
        ~ZipCommand();
        ZipCommand(const ZipCommand&) = delete;
        ZipCommand& operator=(const ZipCommand&) = delete;
        TForm3& form;
        int exceptionsAtStart;
    };
    int m_zipCommandDepth = 0;
    void (TForm3::*m_pendingSection)(QObject*) = nullptr;
    void openSection(int section);
    QTextDocument* m_loadedDocument = nullptr; // the editor's document from the last load

    // --- state of the saving handlers
    bool m_saveStored = false; // the last zipToRichEdit stored its entry

    // --- state of the preview handlers
    void selectPageTab(int index);     // the tab strip's selection, announced before it changes
    QObject* m_pageTabInput = nullptr; // turns clicks, wheel and keys on the tabs into announced changes
    bool m_pageTabQuiet = false;       // set while the program itself edits the tab strip
    bool m_printCursor = false;        // the hourglass of a running job is up

    // --- state of the launch counter and web panes

    // --- state of the menus, list and ruler

    // --- state of the formatting handlers
};

} // namespace zorlant
