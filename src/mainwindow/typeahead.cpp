#include "typeahead.h"

#include "turkishcase.h"

namespace zorlant {

void TypeAhead::startKey(qint64 nowMs) {
    // A pause of half a second or more starts a new prefix.
    if (!m_hadKey || nowMs - m_lastKey >= JoinInterval)
        m_prefix.clear();
    m_lastKey = nowMs;
    m_hadKey = true;
}

QString TypeAhead::letter(const QString& text, qint64 nowMs) {
    startKey(nowMs);
    m_prefix += text;
    return m_prefix;
}

QString TypeAhead::backspace(qint64 nowMs) {
    startKey(nowMs);
    if (!m_prefix.isEmpty()) {
        // Take off one whole character, a surrogate pair included.
        qsizetype cut = m_prefix.size() - 1;
        if (cut > 0 && m_prefix.at(cut).isLowSurrogate() && m_prefix.at(cut - 1).isHighSurrogate())
            --cut;
        m_prefix.truncate(cut);
    }
    return m_prefix;
}

int TypeAhead::find(int count, const std::function<QString(int)>& nameAt, const QString& prefix) {
    for (int i = 0; i < count; ++i)
        if (TurkishCase::startsWith(nameAt(i), prefix))
            return i;
    return -1;
}

} // namespace zorlant
