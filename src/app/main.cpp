// Program entry: the application, its main window, the About box and the message loop.
#include "aboutbox.h"
#include "form3.h"

#include <QApplication>
#include <QLocale>

#include <unistd.h>

int main(int argc, char* argv[]) {
    // QtWebEngine's sandbox cannot start as root; a normal user keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    // The title of the boxes. Set as the name, not as the display name: the platform appends a
    // display name to every window caption ("ab — Zorlant"), and the captions are the program's own.
    QApplication::setApplicationName(QStringLiteral("Zorlant"));

    zorlant::TForm3 form;
    form.setWindowState(Qt::WindowMaximized);
    form.show();
    zorlant::AboutBox = new zorlant::TAboutBox(&form);
    return QApplication::exec();
}
