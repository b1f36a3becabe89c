// Launch counter and web panes.
#include "failure.h"
#include "floattotext.h"
#include "form3.h"
#include "inifile.h"
#include "settings.h"
#include "striptonumber.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLayout>
#include <QUrl>
#include <QWebEngineView>

namespace zorlant {

namespace {

// The panel and its pages come with the sixth start, and with a stored count below zero.
bool showsWebPanel(double launchCount) {
    return !(launchCount > 0 && launchCount <= 5);
}

QWebEngineView* makePane(QFrame* container, const char* name) {
    auto* view = new QWebEngineView(container);
    view->setObjectName(QString::fromLatin1(name));
    container->layout()->addWidget(view);
    return view;
}

void navigate(QWebEngineView* pane, const QString& address) {
    const QUrl url(address);
    if (!url.isValid())
        throw Failure(url.errorString());
    pane->load(url);
}

} // namespace

void TForm3::bindLaunchCounter() {}

QString TForm3::GetPathPath() const {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

double TForm3::LaunchCounterStep() {
    IniFile launchIni(GetPathPath() + QStringLiteral("/detaz.pxo"));
    const QString text = launchIni.readString(QStringLiteral("RaN"), QStringLiteral("Adi"), QString());
    const double launchCount = StripToNumber(text) + 1;
    launchIni.writeString(QStringLiteral("RaN"), QStringLiteral("Adi"), FloatToText(launchCount));
    return launchCount;
}

void TForm3::ShowWebPanelStep(double launchCount) {
    JvXPContainer2->setVisible(showsWebPanel(launchCount));
}

void TForm3::NavigateWebPanes(double launchCount) {
    if (!showsWebPanel(launchCount))
        return;
    // The browser engine starts only here, so a start that shows no pages never loads it.
    if (!WebBrowser1)
        WebBrowser1 = makePane(JvXPContainer4, "WebBrowser1");
    if (!WebBrowser2)
        WebBrowser2 = makePane(JvXPContainer3, "WebBrowser2");
    const QString site = QStringLiteral("http://") + Settings::webSiteHost();
    navigate(WebBrowser1, site + QStringLiteral("/reko1.htm"));
    navigate(WebBrowser2, site + QStringLiteral("/reko2.htm"));
}

} // namespace zorlant
