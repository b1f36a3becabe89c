#pragma once

// A main window in the editing view as start-up leaves it, with a printer list of the test's
// choosing, and texts of a known number of pages.
#include "form3.h"
#include "pagetext.h"
#include "printpreview.h"

#include <QPrinter>
#include <QTabBar>
#include <QTextEdit>

#include <memory>

namespace previewtest {

inline std::unique_ptr<zorlant::TForm3> makeForm(print::PrinterList printers = {{"file"}, "file"}) {
    auto form = std::make_unique<zorlant::TForm3>(zorlant::TForm3::Options{false});
    form->PrintPreview->setPrinterSource([printers] { return printers; });
    form->PrintPreview->setZoomState(print::PrintPreview::zsZoomToWidth);
    form->PrintPreview->hide();
    form->PageNavigator->hide();
    form->ToolBar2->hide();
    return form;
}

// Jobs of this window go to a PDF file instead of the system's printer.
inline void printToFile(zorlant::TForm3& form, const QString& pdf) {
    form.PrintPreview->printer()->setOutputFormat(QPrinter::PdfFormat);
    form.PrintPreview->printer()->setOutputFileName(pdf);
}

// A text of `pages` pages: one paragraph "Text of page N" on each, with page breaks between.
inline QString pagesHtml(int pages) {
    QString html;
    for (int n = 1; n <= pages; ++n)
        html += QStringLiteral("<p%1>Text of page %2</p>")
                    .arg(n > 1 ? QStringLiteral(" style=\"page-break-before:always\"") : QString())
                    .arg(n);
    return html;
}

inline void setPages(zorlant::TForm3& form, int pages) {
    if (pages == 0)
        form.RichEdit1->clear();
    else
        form.RichEdit1->setHtml(pagesHtml(pages));
}

inline QStringList tabCaptions(const QTabBar& tabs) {
    QStringList out;
    for (int i = 0; i < tabs.count(); ++i)
        out << tabs.tabText(i);
    return out;
}

inline QString expectedFooter(const QString& makerLine, int page) {
    return QStringLiteral("     ") + makerLine + QStringLiteral("       Sayfa ") + QString::number(page);
}

} // namespace previewtest
