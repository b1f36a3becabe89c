#pragma once

// Shared by the window tests: the window after start-up in a folder without archives, and the
// answers to the boxes it shows.
#include "form3.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

namespace zorlant::testing {

// Start-up in a folder without archives shows the component's boxes: answer them all with OK so
// nothing blocks; a case that reads the boxes installs its own responder over this one.
inline void answerEveryBox() {
    Dialogs::setResponder([](const DialogRequest&) { return DialogAnswer{}; });
}

// Records the texts of the boxes shown while it lives, then puts the previous responder back.
struct Responses {
    QStringList texts;
    Dialogs::Responder previous = Dialogs::currentResponder();
    Responses() {
        Dialogs::setResponder([this](const DialogRequest& r) {
            texts.push_back(r.text);
            return DialogAnswer{};
        });
    }
    ~Responses() { Dialogs::setResponder(previous); }
};

// The window after start-up, shown and active, with the editor focused.
struct StartedWindow {
    TForm3 form{TForm3::Options{false}};
    StartedWindow() {
        form.FormCreate();
        form.show();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("window not active");
        form.RichEdit1->setFocus();
    }
    void select(int from, int to) {
        QTextCursor c = form.RichEdit1->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        form.RichEdit1->setTextCursor(c);
    }
};

} // namespace zorlant::testing
