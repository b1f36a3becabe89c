#include "nameorder.h"

namespace zorlant {

NameOrder::NameOrder(const QLocale& locale) : m_collator(locale) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int NameOrder::compare(const QString& a, const QString& b) const {
    return m_collator.compare(a, b);
}

int NameOrder::insertionIndex(int count, const std::function<QString(int)>& nameAt,
                              const QString& name) const {
    // Archives often list their entries in order already: a name that goes last costs one comparison.
    if (count == 0 || compare(nameAt(count - 1), name) <= 0)
        return count;
    // Upper bound: the first name that sorts after the new one.
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (compare(nameAt(mid), name) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int NameOrder::insertionIndex(const QStringList& sorted, const QString& name) const {
    return insertionIndex(
        int(sorted.size()), [&](int i) { return sorted.at(i); }, name);
}

} // namespace zorlant
