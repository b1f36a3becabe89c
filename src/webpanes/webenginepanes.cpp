// The web panes on the browser engine, as a plugin the window loads when it first needs a pane.
#include "webpanes.h"

#include <QLayout>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>

namespace zorlant {

class WebEnginePanes : public QObject, public WebPanes {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZorlantWebPanes_iid)
    Q_INTERFACES(zorlant::WebPanes)

public:
    WebEnginePanes() {
        // What the engine asks for before the application object exists, when it is linked to the
        // program; loaded later, it needs it before its first view.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    QWidget* makePane(QWidget* container) override {
        auto* view = new QWebEngineView(container);
        if (container->layout())
            container->layout()->addWidget(view);
        return view;
    }

    void navigate(QWidget* pane, const QUrl& url) override {
        if (auto* view = qobject_cast<QWebEngineView*>(pane))
            view->load(url);
    }
};

} // namespace zorlant

#include "webenginepanes.moc"
