// Preview pages, page footer and the two views.
#include "form3.h"
#include "printpreview.h"
#include "settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>

#include "flatbutton.h"
#include "rulerpanel.h"

namespace zorlant {

void TForm3::bindPreviewPages() {
    bind(JvXPButton3, &QAbstractButton::clicked, &TForm3::SpeedButton1Click);
    bind(Button2, &QAbstractButton::clicked, &TForm3::Button2Click);
    bind(Button3, &QAbstractButton::clicked, &TForm3::Button3Click);
    // Only a choice by the user changes the zoom; selecting an item in code does not.
    bind(ZoomComboBox, &QComboBox::activated, &TForm3::ZoomComboBoxChange);
    bind(Button4, &QAbstractButton::clicked, &TForm3::Button4Click);
    bind(PrintPreview, &print::PrintPreview::newPage, &TForm3::PrintPreviewNewPage);
}

namespace {

QString footerText(int pageNumber) {
    // Concatenated, not formatted: a maker line holding "%" is drawn as it is.
    return QStringLiteral("     ") + Settings::makerLine() + QStringLiteral("       ") +
           QStringLiteral("Sayfa ") + QString::number(pageNumber);
}

// The text area: 20 mm left, top and bottom, 10 mm right.
print::UnitRect pageRect(const print::PrintPreview& preview) {
    return {2000, 2000, preview.paperWidth() - 1000, preview.paperHeight() - 2000};
}

} // namespace

void TForm3::BuildPreviewPages() {
    if (PrintPreview->previewState() != print::PrintPreview::State::Idle)
        return;
    PrintPreview->setUnits(print::Units::mmHiMetric);
    const print::UnitRect rect = pageRect(*PrintPreview);
    PrintPreview->BeginDoc();
    try {
        int offset = 0;
        const int drawn = PrintPreview->RenderRichEditPages(rect, RichEdit1, 0, offset);
        if (drawn > 0)
            QCoreApplication::processEvents();
    } catch (...) {
        PrintPreview->EndDoc();
        throw;
    }
    PrintPreview->EndDoc();
}

void TForm3::PrintPreviewNewPage(QObject*) {
    QPainter* canvas = PrintPreview->PageCanvas();
    if (!canvas)
        return;
    QPen pen = canvas->pen();
    pen.setWidth(0);
    canvas->setPen(pen);
    canvas->setBrush(Qt::NoBrush);
    // The footer's frame is the outline of a rectangle of zero width, (0, 0) to (0, paper height
    // less 10 mm), on the paper's left edge: like every empty rectangle it leaves no mark, so
    // nothing is drawn for it.
    QFont font = canvas->font();
    font.setPixelSize(500);
    canvas->setFont(font);
    const int top = PrintPreview->paperHeight() - 1000;
    canvas->drawText(QRectF(0, top, PrintPreview->paperWidth() * 4, 1000),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     footerText(PrintPreview->PageCount() + 1));
}

void TForm3::SpeedButton1Click(QObject*) {
    // The hidden button's handler runs directly, so a failed build ends this command before the
    // view changes.
    Button2Click(Button2);
    RichEdit1->hide();
    ToolBar1->hide();
    ListBox1->hide();
    ToolBar2->show();
    PrintPreview->show();
    PageNavigator->show();
    Ruler->hide();
}

void TForm3::Button2Click(QObject*) {
    BuildPreviewPages();
}

void TForm3::Button3Click(QObject*) {
    RichEdit1->show();
    ToolBar1->show();
    ListBox1->show();
    PrintPreview->hide();
    PageNavigator->hide();
    ToolBar2->hide();
}

void TForm3::ZoomComboBoxChange(QObject*) {
    switch (ZoomComboBox->currentIndex()) {
    case 0:
        PrintPreview->setZoomState(print::PrintPreview::zsZoomToWidth);
        break;
    case 1:
        PrintPreview->setZoomState(print::PrintPreview::zsZoomToHeight);
        break;
    case 2:
        PrintPreview->setZoomState(print::PrintPreview::zsZoomToFit);
        break;
    default:
        break;
    }
}

void TForm3::Button4Click(QObject*) {
    ListBox1->hide();
    Button4->setEnabled(false);
    Button5->setEnabled(true);
}

} // namespace zorlant
