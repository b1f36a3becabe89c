#pragma once

#include <QString>

#include <exception>

namespace zorlant {

// An error that ends the running handler or start-up step; the window's error seam shows its message
// in the application's error box. Carries the text as the user is to read it.
class Failure : public std::exception {
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends a handler without any box, like the platform's silent abort.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

} // namespace zorlant
