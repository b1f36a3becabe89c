// The peer: a plain window that shows the same start document, read from the help archive
// through the same zip component and RTF reader, ending as soon as it has been painted once.
#include "rtf.h"
#include "settings.h"
#include "zipmaster.h"

#include <QApplication>
#include <QTextEdit>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorlant"));
    QTextEdit editor;
    archive::ZipMaster zip;
    zip.setZipFileName(QStringLiteral("yardim.pxo"));
    zip.setPassword(zorlant::Settings::archivePassword());
    if (archive::ZipStream* stream = zip.extractEntryToStream(QStringLiteral("00-Program Hakları")))
        richtext::loadDocument(stream->data(), *editor.document());
    if (editor.document()->isEmpty())
        return 2;
    editor.setWindowState(Qt::WindowMaximized);
    editor.show();
    QTimer::singleShot(0, &app, [&] {
        editor.repaint();
        QApplication::quit();
    });
    return QApplication::exec();
}
