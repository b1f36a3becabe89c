#pragma once

#include <QtPlugin>

class QUrl;
class QWidget;

namespace zorlant {

// The browser panes, made by a plugin of their own: the browser engine is loaded only when a start
// is to show pages, and a start without the web panel never maps it.
class WebPanes {
public:
    virtual ~WebPanes() = default;
    // A browser view added to container's layout.
    virtual QWidget* makePane(QWidget* container) = 0;
    // Starts loading url in a pane made by makePane and returns.
    virtual void navigate(QWidget* pane, const QUrl& url) = 0;
};

} // namespace zorlant

#define ZorlantWebPanes_iid "org.zorlant.WebPanes/1.0"
Q_DECLARE_INTERFACE(zorlant::WebPanes, ZorlantWebPanes_iid)
