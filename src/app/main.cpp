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
    QApplication::setApplicationName(QStringLiteral("zorlant"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zorlant"));

    zorlant::TForm3 form;
    form.setWindowState(Qt::WindowMaximized);
    form.show();
    zorlant::AboutBox = new zorlant::TAboutBox(&form);
    return QApplication::exec();
}
