// Start-up sequence and the window's own handlers.
#include "aboutbox.h"
#include "flatbutton.h"
#include "form3.h"
#include "printpreview.h"
#include "rulerpanel.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextCharFormat>
#include <QTextEdit>

#include <cstdlib>

namespace zorlant {

void TForm3::bindStartup() {
    connect(FileExit1, &QAction::triggered, this, &QWidget::close);
    connect(JvXPButton2, &QAbstractButton::clicked, FileExit1, &QAction::trigger);
    connect(Exit1, &QAction::triggered, FileExit1, &QAction::trigger);
    bind(Hakknda2, &QAction::triggered, &TForm3::Hakknda2Click);
}

void TForm3::FormCreate() {
    // 1. menus handed to the menu painter
    PrepareOwnerDrawMenus(MainMenu1);
    // 2. an empty extraction stream
    m_startupStream = std::make_unique<archive::ZipStream>();
    m_startupStream->open(QIODevice::ReadWrite);
    ExtractedStream = m_startupStream.get();
    // 3. zoom to the page width; selecting the box's first item fires no change handler
    PrintPreview->setZoomState(print::PrintPreview::zsZoomToWidth);
    {
        const QSignalBlocker quiet(ZoomComboBox);
        ZoomComboBox->setCurrentIndex(0);
    }
    // 4. the editing view
    PrintPreview->hide();
    RichEdit1->show();
    PageNavigator->hide();
    ToolBar2->hide();
    Button5->setEnabled(false);
    // 5. ruler ticks, then the ruler hidden for good
    FillRulerTicks();
    Ruler->hide();
    // 6. the font list
    LoadFontNames();
    // 7. format controls from the still empty editor
    SelectionChange(this);
    // 8. default text font
    DefaultTextFont();
    // 9. launch counter
    const double launchCount = LaunchCounterStep();
    // 10. web panel by the count
    ShowWebPanelStep(launchCount);
    // 11. the first section, as if its menu item were clicked
    Anonimzorlant1Click(Anonimzorlant1);
    // 12. the start document again
    ShowStartDocument();
    // 13. the web panes' pages
    NavigateWebPanes(launchCount);
}

void TForm3::DefaultTextFont() {
    // The platform's default font is "MS Sans Serif" at 8 points; its height in pixels depends on the
    // screen, and converting it back gives 8 at every resolution from 72 pixels per inch up.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ppi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const int heightPx = -qRound(8 * ppi / 72.0);
    const int points = std::abs(qRound(heightPx * 72.0 / ppi));
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("MS Sans Serif")});
    f.setFontPointSize(points);
    SetActiveTextAttributes(f);
}

void TForm3::Hakknda2Click(QObject*) {
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    Dialogs::exec(AboutBox, QStringLiteral("AboutBox"));
}

void TForm3::Programdank1Click(QObject*) {
    close();
}

void TForm3::EnableListBoxMessage() {
    ListBox1->setEnabled(true);
}

} // namespace zorlant
