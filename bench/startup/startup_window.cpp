// The program's start as its entry point makes it, ending as soon as the shown window has been
// painted once.
#include "aboutbox.h"
#include "form3.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorlant"));
    zorlant::TForm3 form;
    form.setWindowState(Qt::WindowMaximized);
    form.show();
    zorlant::AboutBox = new zorlant::TAboutBox(&form);
    QTimer::singleShot(0, &app, [&] {
        form.repaint();
        QApplication::quit();
    });
    return QApplication::exec();
}
