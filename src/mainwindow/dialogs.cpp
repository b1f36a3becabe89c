/*
 * Sends each request for a modal box either to an installed responder or to the real Qt box. The
 * choice is made anew at every call from one function object shared by the whole process, so a new
 * responder counts from the next request on. Both paths return results in the same form, and
 * callers need not know which one answered. runGuarded builds on this by turning escaped
 * exceptions into error boxes.
 */
#include "dialogs.h"

#include "failure.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace zorlant {

namespace {
Dialogs::Responder& responder() {
    // Built at first use, so it is ready even for a caller that runs during static initialisation.
    static Dialogs::Responder r;
    return r;
}
} // namespace

void Dialogs::setResponder(Responder r) {
    responder() = std::move(r);
}
bool Dialogs::hasResponder() {
    return bool(responder());
}
Dialogs::Responder Dialogs::currentResponder() {
    return responder();
}

QString Dialogs::title() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Zorlant") : name;
}

// Callers check hasResponder first: calling an empty std::function throws bad_function_call.
DialogAnswer Dialogs::ask(const DialogRequest& request) {
    return responder()(request);
}

void Dialogs::message(const QString& text) {
    if (hasResponder()) {
        ask({DialogRequest::Kind::Message, title(), text, {}, nullptr});
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QString Dialogs::errorText(const QString& message) {
    // "Failed" becomes "Failed." because "d" sorts after the full stop; "Stop!" stays, as "!"
    // sorts before it, and so does a text already ending in a full stop.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Dialogs::error(const QString& message) {
    const QString text = errorText(message);
    if (hasResponder()) {
        ask({DialogRequest::Kind::Error, title(), text, {}, nullptr});
        return;
    }
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

int Dialogs::confirm(const QString& text) {
    if (hasResponder())
        return ask({DialogRequest::Kind::Confirm, title(), text, {}, nullptr}).result;
    QMessageBox box(QMessageBox::Question, title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    return box.exec();
}

// A cancelled prompt gives nullopt, while an accepted empty entry gives an empty string; callers
// must tell the two apart.
std::optional<QString> Dialogs::askPassword(const QString& boxTitle, const QString& prompt) {
    if (hasResponder()) {
        const DialogAnswer a = ask({DialogRequest::Kind::Password, boxTitle, prompt, {}, nullptr});
        if (a.result != QDialog::Accepted)
            return std::nullopt;
        return a.text;
    }
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), boxTitle, prompt, QLineEdit::Password, {}, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int Dialogs::exec(QDialog* dialog, const QString& id) {
    // The result is the responder's, not the dialog's own. The dialog is hidden, not deleted, so
    // it stays with the caller.
    if (hasResponder()) {
        dialog->show();
        const DialogAnswer a = ask({DialogRequest::Kind::Dialog, dialog->windowTitle(), {}, id, dialog});
        dialog->hide();
        return a.result;
    }
    return dialog->exec();
}

// Handlers are tried from the top, so the catch-all must stay last. The caller is not told that f
// failed, and whatever f did before throwing stays done.
void runGuarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const SilentAbort&) {
    } catch (const Failure& e) {
        Dialogs::error(e.message());
    } catch (const std::exception& e) {
        Dialogs::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs::error(QStringLiteral("Unknown error"));
    }
}

} // namespace zorlant
