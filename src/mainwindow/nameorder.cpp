#include "nameorder.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <thread>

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

namespace {

// Runs work(from, to) over 0..count-1, in slices on worker threads when count is large enough for
// threads to pay. bounds, when given, gets where the slices start, and count.
void inSlices(qsizetype count, const std::function<void(qsizetype, qsizetype)>& work,
              std::vector<qsizetype>* bounds = nullptr) {
    const int threads = int(qBound(1u, std::thread::hardware_concurrency(), 16u));
    const qsizetype slice = threads < 2 || count < 4000 ? qMax(count, 1) : (count + threads - 1) / threads;
    std::vector<std::thread> pool;
    for (qsizetype from = 0; from < count; from += slice) {
        if (bounds)
            bounds->push_back(from);
        if (slice >= count)
            work(from, count);
        else
            pool.emplace_back(work, from, qMin(from + slice, count));
    }
    if (bounds)
        bounds->push_back(count);
    for (std::thread& t : pool)
        t.join();
}

QCollator collatorFor(const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// One key per name, made on worker threads (each with a collator of its own), then positions
// 0..n-1 sorted by the keys, equal keys in position order. Keys that come in order cost one pass.
template <typename Key, typename MakeKey>
std::vector<int> orderByKeys(const QStringList& names, const QLocale& locale, MakeKey makeKey) {
    std::vector<std::optional<Key>> keys(size_t(names.size()));
    inSlices(names.size(), [&](qsizetype from, qsizetype to) {
        const QCollator collator = collatorFor(locale);
        for (qsizetype i = from; i < to; ++i)
            keys[size_t(i)].emplace(makeKey(collator, names[i]));
    });
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&](int a, int b) {
        const int c = keys[size_t(a)]->compare(*keys[size_t(b)]);
        return c < 0 || (c == 0 && a < b);
    };
    if (std::is_sorted(order.begin(), order.end(), before))
        return order;
    // Slices sorted on the threads, then merged in pairs, the pairs of a round side by side.
    std::vector<qsizetype> bounds;
    inSlices(
        qsizetype(order.size()),
        [&](qsizetype from, qsizetype to) { std::sort(order.begin() + from, order.begin() + to, before); },
        &bounds);
    const size_t slices = bounds.size() - 1;
    for (size_t step = 1; step < slices; step *= 2) {
        std::vector<std::thread> pool;
        for (size_t i = 0; i + step < slices; i += 2 * step)
            pool.emplace_back([&, i, step] {
                std::inplace_merge(order.begin() + bounds[i], order.begin() + bounds[i + step],
                                   order.begin() + bounds[qMin(i + 2 * step, slices)], before);
            });
        for (std::thread& t : pool)
            t.join();
    }
    return order;
}

} // namespace

std::vector<int> NameOrder::sortedOrder(const QStringList& names) const {
    // A key per name, compared as bytes, instead of a collation per comparison. Without a
    // locale's collation the comparison is by case-folded characters, which a folded copy gives.
    const QLocale locale = m_collator.locale();
    std::vector<int> order =
        locale.language() == QLocale::C
            ? orderByKeys<QString>(names, locale,
                                   [](const QCollator&, const QString& name) { return name.toCaseFolded(); })
            : orderByKeys<QCollatorSortKey>(
                  names, locale, [](const QCollator& c, const QString& name) { return c.sortKey(name); });
    // The keys stand for the comparison; where one does not (a character the folding treats
    // otherwise), neighbours show it, and the comparison itself sorts.
    std::atomic<bool> agree = true;
    inSlices(qsizetype(order.size()) - 1, [&](qsizetype from, qsizetype to) {
        const QCollator collator = collatorFor(locale);
        for (qsizetype i = from; i < to && agree; ++i) {
            const int a = order[size_t(i)], b = order[size_t(i + 1)];
            const int c = collator.compare(names[a], names[b]);
            if (c > 0 || (c == 0 && a > b))
                agree = false;
        }
    });
    if (!agree) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return compare(names[a], names[b]) < 0; });
    }
    return order;
}

} // namespace zorlant
