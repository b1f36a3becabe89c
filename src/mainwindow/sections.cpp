// The five sections and their archive listing.
#include "dialogs.h"
#include "flatbutton.h"
#include "form3.h"
#include "listitempainter.h"
#include "nameorder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <exception>
#include <utility>

namespace zorlant {

namespace {

struct Section {
    const QString& archive;
    const char* editorBanner;  // StaticText1
    const char* previewBanner; // StaticText2
    const char* statusText;    // status bar panel 1
    bool deletable;
};

enum SectionIndex { Concepts, Statements, Chart, Personal, Help };

const Section& section(int index) {
    static const Section sections[] = {
        {ConceptsArchive, " KAVRAMLARI ", " KAVRAMLARI ", "VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI", false},
        {StatementsArchive, " MALİ TABLOLAR ", " MALİ TABLOLAR", "VELKUR SİSTEMİ MALİ TABLOLARI", false},
        {ChartArchive, " HESAPLAR ", " HESAPLAR ", "TEKDÜZEN HESAP PLANI", false},
        {PersonalArchive, " BENİM ", " BENİM ", "BENİM DOSYALARIM", true},
        {HelpArchive, " YARDIM ", " YARDIM ", "YARDIM DOSYALARI", false},
    };
    return sections[index];
}

// The handler that opens each section, to run a section change that had to wait.
using SectionHandler = void (TForm3::*)(QObject*);
SectionHandler handlerOf(int index) {
    static const SectionHandler handlers[] = {&TForm3::Anonimzorlant1Click, &TForm3::Limitedzorlant1Click,
                                              &TForm3::Kooperatifler1Click, &TForm3::SpeedButton6Click,
                                              &TForm3::SpeedButton9Click};
    return handlers[index];
}

} // namespace

void TForm3::bindSections() {
    bind(JvXPButton7, &QAbstractButton::clicked, &TForm3::Anonimzorlant1Click);
    bind(JvXPButton6, &QAbstractButton::clicked, &TForm3::Limitedzorlant1Click);
    bind(JvXPButton5, &QAbstractButton::clicked, &TForm3::Kooperatifler1Click);
    bind(JvXPButton4, &QAbstractButton::clicked, &TForm3::SpeedButton6Click);
    bind(JvXPButton1, &QAbstractButton::clicked, &TForm3::SpeedButton9Click);
    bind(Anonimzorlant1, &QAction::triggered, &TForm3::Anonimzorlant1Click);
    bind(Limitedzorlant1, &QAction::triggered, &TForm3::Limitedzorlant1Click);
    bind(Kooperatifler1, &QAction::triggered, &TForm3::Kooperatifler1Click);
    bind(Yardm1, &QAction::triggered, &TForm3::SpeedButton9Click);

    // The component's settings from the form: strongest compression, packed formats stored as they are.
    ZipMaster1->setAddCompLevel(9);
    ZipMaster1->setAddStoreSuffixes({QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("Z"),
                                     QStringLiteral("ZIP"), QStringLiteral("ZOO"), QStringLiteral("ARC"),
                                     QStringLiteral("LZH"), QStringLiteral("ARJ"), QStringLiteral("TAZ"),
                                     QStringLiteral("TGZ"), QStringLiteral("LHA"), QStringLiteral("RAR"),
                                     QStringLiteral("ACE"), QStringLiteral("CAB"), QStringLiteral("GZ"),
                                     QStringLiteral("GZIP"), QStringLiteral("JAR")});
}

void TForm3::Anonimzorlant1Click(QObject*) {
    openSection(Concepts);
}
void TForm3::Limitedzorlant1Click(QObject*) {
    openSection(Statements);
}
void TForm3::Kooperatifler1Click(QObject*) {
    openSection(Chart);
}
void TForm3::SpeedButton6Click(QObject*) {
    openSection(Personal);
}
void TForm3::SpeedButton9Click(QObject*) {
    openSection(Help);
}

void TForm3::openSection(int index) {
    // The component ignores a new archive name while it works: the list would show another
    // section's entries under this section's banners. Wait until it is free.
    if (ZipMaster1->busy()) {
        m_pendingSection = handlerOf(index);
        return;
    }
    const Section& s = section(index);
    ZipCommand command(*this);

    Button6->setEnabled(s.deletable);
    RichEdit1->clear();
    ZipMaster1->setZipFileName(s.archive);
    ListBox1->clear();
    Edit2->setText(s.archive);
    ToolButton3->setEnabled(true);
    RichEdit1->setReadOnly(false);
    StaticText1->setText(QString::fromUtf8(s.editorBanner));
    StaticText2->setText(QString::fromUtf8(s.previewBanner));

    if (ZipMaster1->zipFileName().isEmpty()) {
        Dialogs::message(QStringLiteral("Could not open \"%1\"!").arg(s.archive));
        return;
    }

    // The names go in at their sorted places as if added one by one in the archive's order, each
    // measured as it comes, but sorted once and inserted in one step.
    const int count = ZipMaster1->entryCount();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << ZipMaster1->dirEntries().at(i).fileName;
    PremeasureListItems(ListBox1, names, Image1->pixmap());
    AddListItemsInOrder(ListBox1, names, NameOrder().sortedOrder(names));

    ShowStartDocument();
    setStatusPanelText(1, QString::fromUtf8(s.statusText));
}

TForm3::ZipCommand::ZipCommand(TForm3& f) : form(f), exceptionsAtStart(std::uncaught_exceptions()) {
    ++form.m_zipCommandDepth;
}

TForm3::ZipCommand::~ZipCommand() {
    if (--form.m_zipCommandDepth > 0 || !form.m_pendingSection)
        return;
    const SectionHandler pending = std::exchange(form.m_pendingSection, nullptr);
    TForm3* window = &form;
    if (std::uncaught_exceptions() > exceptionsAtStart) {
        // The command is ending with an error: let its box come first.
        QMetaObject::invokeMethod(
            window, [window, pending] { runGuarded([&] { (window->*pending)(nullptr); }); },
            Qt::QueuedConnection);
        return;
    }
    runGuarded([&] { (window->*pending)(nullptr); });
}

} // namespace zorlant
