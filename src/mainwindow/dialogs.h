#pragma once

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace zorlant {

// One seam for every modal box and dialog the program shows. In normal runs each request opens the
// real modal box; a test installs a responder that answers instead, so no test ever blocks.
struct DialogRequest {
    enum class Kind {
        Message,  // plain message box: OK
        Error,    // the framework's error box: error icon, OK
        Confirm,  // Yes / No / Cancel
        Password, // text prompt with hidden input
        Dialog    // a dialog of the program's own (About box, printer set-up, ...), see `dialog`
    };
    Kind kind = Kind::Message;
    QString title;
    QString text;              // message or prompt
    QString id;                // names the dialog for Kind::Dialog ("AboutBox", "PrinterSetupDialog", ...)
    QDialog* dialog = nullptr; // for Kind::Dialog: shown (not modal) while the responder runs
};

struct DialogAnswer {
    int result = 0; // QMessageBox::StandardButton for boxes, QDialog::DialogCode for dialogs
    QString text;   // typed text for Kind::Password
};

class Dialogs {
public:
    using Responder = std::function<DialogAnswer(const DialogRequest&)>;

    // Tests: answer every request here instead of opening a modal box. An empty responder restores
    // the real boxes.
    static void setResponder(Responder responder);
    static bool hasResponder();
    // The responder in use, so a test can put it back after answering a few requests its own way.
    static Responder currentResponder();

    // The application title, the caption of every box.
    static QString title();

    static void message(const QString& text);
    // The framework's error box: a full stop is appended when the last character sorts after ".".
    static void error(const QString& message);
    static QString errorText(const QString& message);
    // Yes/No/Cancel; returns QMessageBox::Yes, No or Cancel.
    static int confirm(const QString& text);
    static std::optional<QString> askPassword(const QString& title, const QString& prompt);
    // Runs a dialog of the program's own modally; returns its result code.
    static int exec(QDialog* dialog, const QString& id);

private:
    static DialogAnswer ask(const DialogRequest& request);
};

// Runs f; any error that escapes it ends it and is shown in the error box, so no exception ever
// crosses the event loop. A silent abort shows nothing.
void runGuarded(const std::function<void()>& f);

} // namespace zorlant
