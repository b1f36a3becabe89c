// Launch counter and web panes.
#include "form3.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zorlant {

void TForm3::bindLaunchCounter() {}

QString TForm3::GetPathPath() const { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

double TForm3::LaunchCounterStep() { return 1; }

void TForm3::ShowWebPanelStep(double) {}

void TForm3::NavigateWebPanes(double) {}

} // namespace zorlant
