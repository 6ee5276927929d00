#pragma once
// tMap<E>: an ordered collection of owned entries whose order is given by a comparator chosen at run
// time. Entries with equal keys keep the order in which they were added. Insertion and removal are
// O(log n); positional access (for list views) uses a snapshot rebuilt after each change.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

template <class E>
class tMap {
 public:
  // Negative, zero or positive like strcmp.
  using Comparator = std::function<int(const E&, const E&)>;

 private:
  struct Less {
    using is_transparent = void;
    const Comparator* compare;
    bool operator()(const std::unique_ptr<E>& a, const std::unique_ptr<E>& b) const { return (*compare)(*a, *b) < 0; }
    bool operator()(const std::unique_ptr<E>& a, const E* b) const { return (*compare)(*a, *b) < 0; }
    bool operator()(const E* a, const std::unique_ptr<E>& b) const { return (*compare)(*a, *b) < 0; }
  };
  using Set = std::multiset<std::unique_ptr<E>, Less>;

 public:

  explicit tMap(Comparator compare) : m_compare(std::move(compare)), m_set(Less{&m_compare}) {}
  tMap(const tMap&) = delete;
  tMap& operator=(const tMap&) = delete;

  E* Add(std::unique_ptr<E> entry) {
    E* raw = entry.get();
    // Entries often arrive in order (a list read back from its file): one comparison with the last
    // entry then places them. Otherwise the multiset inserts after any equal keys.
    if (!m_set.empty() && m_compare(**std::prev(m_set.end()), *raw) <= 0)
      m_set.insert(m_set.end(), std::move(entry));
    else
      m_set.insert(std::move(entry));
    m_snapshot.clear();
    return raw;
  }

  // Takes the entry out of the collection and hands it back; null when it is not here.
  std::unique_ptr<E> Remove(const E* entry) {
    auto it = Locate(entry);
    if (it == m_set.end()) return nullptr;
    auto node = m_set.extract(it);
    m_snapshot.clear();
    return std::move(node.value());
  }

  bool Contains(const E* entry) const { return Locate(entry) != m_set.end(); }

  template <class Pred>
  E* FindIf(Pred pred) const {
    for (const auto& e : m_set)
      if (pred(*e)) return e.get();
    return nullptr;
  }

  // Changes the order; entries that compare equal keep their present relative order.
  void SetComparator(Comparator compare) {
    std::vector<std::unique_ptr<E>> all;
    all.reserve(m_set.size());
    while (!m_set.empty()) all.push_back(std::move(m_set.extract(m_set.begin()).value()));
    m_compare = std::move(compare);
    // Sorting the array and appending in order is far quicker than a tree insertion per entry.
    std::stable_sort(all.begin(), all.end(), [this](const std::unique_ptr<E>& a, const std::unique_ptr<E>& b) {
      return m_compare(*a, *b) < 0;
    });
    for (auto& e : all) m_set.insert(m_set.end(), std::move(e));
    m_snapshot.clear();
  }

  // The same, given a key per entry (compared with < and ==) that orders entries as `compare` does
  // wherever two keys differ. Most comparisons then look at the keys alone and never reach the
  // entries, which matters when a large collection no longer fits the processor's caches.
  template <class KeyOf>
  void SetComparator(Comparator compare, KeyOf keyOf) {
    using Key = decltype(keyOf(std::declval<const E&>()));
    std::vector<std::pair<Key, std::unique_ptr<E>>> all;
    all.reserve(m_set.size());
    while (!m_set.empty()) {
      auto entry = std::move(m_set.extract(m_set.begin()).value());
      Key key = keyOf(*entry);
      all.emplace_back(std::move(key), std::move(entry));
    }
    m_compare = std::move(compare);
    std::stable_sort(all.begin(), all.end(), [this](const auto& a, const auto& b) {
      if (!(a.first == b.first)) return a.first < b.first;
      return m_compare(*a.second, *b.second) < 0;
    });
    for (auto& e : all) m_set.insert(m_set.end(), std::move(e.second));
    m_snapshot.clear();
  }

  // Call after changing the key of an entry that is in the collection.
  void Reposition(const E* entry) {
    auto owned = Remove(entry);
    if (owned) Add(std::move(owned));
  }

  void Clear() {
    m_set.clear();
    m_snapshot.clear();
  }

  std::size_t Count() const { return m_set.size(); }
  bool Empty() const { return m_set.empty(); }

  E* At(std::size_t index) const {
    if (m_snapshot.size() != m_set.size()) {
      m_snapshot.clear();
      m_snapshot.reserve(m_set.size());
      for (const auto& e : m_set) m_snapshot.push_back(e.get());
    }
    return index < m_snapshot.size() ? m_snapshot[index] : nullptr;
  }

  class iterator {
   public:
    using Base = typename Set::const_iterator;
    explicit iterator(Base it) : m_it(it) {}
    E& operator*() const { return **m_it; }
    E* operator->() const { return m_it->get(); }
    iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const iterator& o) const { return m_it == o.m_it; }

   private:
    Base m_it;
  };
  iterator begin() const { return iterator(m_set.begin()); }
  iterator end() const { return iterator(m_set.end()); }

 private:
  typename Set::const_iterator Locate(const E* entry) const {
    if (!entry) return m_set.end();
    // Search the run of equal keys by comparing against the entry itself.
    for (auto it = m_set.lower_bound(entry); it != m_set.end() && m_compare(**it, *entry) == 0; ++it)
      if (it->get() == entry) return it;
    // The entry's key may have been changed in place; fall back to a scan.
    for (auto it = m_set.begin(); it != m_set.end(); ++it)
      if (it->get() == entry) return it;
    return m_set.end();
  }

  Comparator m_compare;
  Set m_set;
  mutable std::vector<E*> m_snapshot;
};
