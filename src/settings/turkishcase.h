#pragma once

#include <QString>

namespace zorlant {

// The program's one rule for comparing texts ignoring case, as Turkish writes them: "I" pairs with
// "ı" and "İ" with "i"; every other letter pairs as Unicode's lower case has it. Archive entry names
// and the document list's type-ahead search both compare by it.
class TurkishCase {
public:
    // The text with every letter in its lower case; as long as the text.
    static QString fold(const QString& text);
    static bool equal(const QString& a, const QString& b);
    static bool startsWith(const QString& text, const QString& prefix);
};

} // namespace zorlant
