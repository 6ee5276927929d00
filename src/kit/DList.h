/*
 * Owns each item through a unique_ptr held in a std::list, so an item stays at the same address
 * from Add or AddFirst until Remove or Clear, and the raw pointers handed out remain usable that
 * long. Lookups (Remove, FindIf) walk the list from the front and compare by address or predicate.
 * The nested iterator dereferences twice, so range-for loops see T& rather than the owning
 * pointers.
 */
#pragma once
// tDList<T>: an owning list in insertion order.
#include <algorithm>
#include <list>
#include <memory>

template <class T>
class tDList {
 public:
  tDList() = default;
  // Copying is refused because the elements are unique owners; moving hands the whole list over.
  tDList(const tDList&) = delete;
  tDList& operator=(const tDList&) = delete;
  tDList(tDList&&) = default;
  tDList& operator=(tDList&&) = default;

  T* Add(std::unique_ptr<T> item) {
    m_items.push_back(std::move(item));
    return m_items.back().get();
  }
  T* AddFirst(std::unique_ptr<T> item) {
    m_items.push_front(std::move(item));
    return m_items.front().get();
  }
  // A linear search by address; a pointer not in the list gives null and leaves the list
  // unchanged, otherwise the caller takes ownership.
  std::unique_ptr<T> Remove(const T* item) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
    if (it == m_items.end()) return nullptr;
    auto owned = std::move(*it);
    m_items.erase(it);
    return owned;
  }
  // Returns the first match in list order, or null.
  template <class Pred>
  T* FindIf(Pred pred) const {
    for (const auto& p : m_items)
      if (pred(*p)) return p.get();
    return nullptr;
  }
  void Clear() { m_items.clear(); }
  std::size_t Count() const { return m_items.size(); }
  bool Empty() const { return m_items.empty(); }

  class iterator {
   public:
    using Base = typename std::list<std::unique_ptr<T>>::const_iterator;
    explicit iterator(Base it) : m_it(it) {}
    T& operator*() const { return **m_it; }
    T* operator->() const { return m_it->get(); }
    iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const iterator& o) const { return m_it == o.m_it; }

   private:
    Base m_it;
  };
  iterator begin() const { return iterator(m_items.begin()); }
  iterator end() const { return iterator(m_items.end()); }

 private:
  std::list<std::unique_ptr<T>> m_items;
};
