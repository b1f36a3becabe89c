// Launch counter and web panes.
#include "failure.h"
#include "floattotext.h"
#include "form3.h"
#include "inifile.h"
#include "settings.h"
#include "striptonumber.h"

#include "webpanes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QUrl>

#include <utility>

QT_BEGIN_NAMESPACE
// QtGui's global share context, which the browser engine shares its textures through.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace zorlant {

namespace {

// The panel and its pages come with the sixth start, and with a stored count below zero.
bool showsWebPanel(double launchCount) {
    return !(launchCount > 0 && launchCount <= 5);
}

// Linked to the program, the browser engine sets up an OpenGL context that it shares with Qt
// while the application object is made, at every start. Loaded late, it finds the context made
// here instead, before any window of this program has one of its own (the main window is not
// shown yet), which is what the engine asks for.
QOpenGLContext* sharedContext = nullptr;

void shareOpenGLContexts() {
    if (QOpenGLContext::globalShareContext())
        return;
    sharedContext = new QOpenGLContext;
    sharedContext->create();
    qt_gl_set_global_share_context(sharedContext);
    // Gone with the application, while its platform still is.
    qAddPostRoutine([] {
        if (QOpenGLContext::globalShareContext() == sharedContext)
            qt_gl_set_global_share_context(nullptr);
        delete std::exchange(sharedContext, nullptr);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

WebPanes& webPanes() {
    static WebPanes* panes = nullptr;
    if (panes)
        return *panes;
    shareOpenGLContexts();
    QStringList places{QCoreApplication::applicationDirPath() + QStringLiteral("/libzorlant-webpanes.so")};
#ifdef ZORLANT_WEBPANES_BUILT
    places << QStringLiteral(ZORLANT_WEBPANES_BUILT);
#endif
    QString error;
    for (const QString& place : places) {
        // The loader stays: the engine cannot be unloaded once started.
        auto* loader = new QPluginLoader(place, QCoreApplication::instance());
        if (auto* found = qobject_cast<WebPanes*>(loader->instance())) {
            panes = found;
            return *panes;
        }
        if (error.isEmpty() || QFile::exists(place))
            error = loader->errorString();
        delete loader;
    }
    throw Failure(error);
}

QWidget* makePane(QFrame* container, const char* name) {
    QWidget* view = webPanes().makePane(container);
    view->setObjectName(QString::fromLatin1(name));
    return view;
}

void navigate(QWidget* pane, const QString& address) {
    const QUrl url(address);
    if (!url.isValid())
        throw Failure(url.errorString());
    webPanes().navigate(pane, url);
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
