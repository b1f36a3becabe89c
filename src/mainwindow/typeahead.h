#pragma once

#include <QString>

#include <functional>

namespace zorlant {

// The document list's type-ahead search: letters typed less than half a second apart are joined
// into a prefix; Backspace takes the last letter off. Times are milliseconds of any steady clock.
class TypeAhead {
public:
    static constexpr qint64 JoinInterval = 500;

    // A typed letter (or the text of one key); returns the prefix now sought.
    QString letter(const QString& text, qint64 nowMs);
    // Backspace; returns the prefix now sought, empty when no letter is left.
    QString backspace(qint64 nowMs);
    QString prefix() const { return m_prefix; }

    // The first of count names (nameAt(i) gives the i-th) that begins with prefix, ignoring case by
    // the Turkish rule; -1 when none does.
    static int find(int count, const std::function<QString(int)>& nameAt, const QString& prefix);

private:
    void startKey(qint64 nowMs);

    QString m_prefix;
    qint64 m_lastKey = 0;
    bool m_hadKey = false;
};

} // namespace zorlant
