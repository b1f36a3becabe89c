#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zorlant {

// The document list's order: alphabetical by the rules of a locale, ignoring case. Names that
// compare equal (they differ only in case) are all kept, each after the ones that came before it.
class NameOrder {
public:
    explicit NameOrder(const QLocale& locale = QLocale());

    int compare(const QString& a, const QString& b) const;

    // Where name goes among count names already in this order (nameAt(i) gives the i-th): after
    // every name that sorts before it or equal to it.
    int insertionIndex(int count, const std::function<QString(int)>& nameAt, const QString& name) const;
    int insertionIndex(const QStringList& sorted, const QString& name) const;

    // The order that adding names one by one at insertionIndex gives, found in one sort: entry i
    // is the index in names of the name that stands i-th.
    std::vector<int> sortedOrder(const QStringList& names) const;

private:
    QCollator m_collator;
};

} // namespace zorlant
