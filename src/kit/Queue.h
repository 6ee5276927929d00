#pragma once
// tQueue<T>: an owning first-in first-out queue with its own lock, taken around every addition,
// look-up and removal, so that a window thread and a worker thread can share it.
#include <deque>
#include <memory>
#include <mutex>

template <class T>
class tQueue {
 public:
  tQueue() = default;
  tQueue(const tQueue&) = delete;
  tQueue& operator=(const tQueue&) = delete;

  void Push(std::unique_ptr<T> item) {
    std::lock_guard lock(m_lock);
    m_items.push_back(std::move(item));
  }

  // Adds the item unless an equal one (by the predicate) is queued; returns false when refused.
  template <class Same>
  bool PushUnique(std::unique_ptr<T> item, Same same) {
    std::lock_guard lock(m_lock);
    for (const auto& p : m_items)
      if (same(*p, *item)) return false;
    m_items.push_back(std::move(item));
    return true;
  }

  // The first item, left in the queue; null when empty. The pointer stays valid for as long as only
  // the caller's thread removes items (the worker thread that owns the head of its queue).
  T* First() const {
    std::lock_guard lock(m_lock);
    return m_items.empty() ? nullptr : m_items.front().get();
  }

  std::unique_ptr<T> Pop() {
    std::lock_guard lock(m_lock);
    if (m_items.empty()) return nullptr;
    auto item = std::move(m_items.front());
    m_items.pop_front();
    return item;
  }

  template <class Pred>
  bool Contains(Pred pred) const {
    std::lock_guard lock(m_lock);
    for (const auto& p : m_items)
      if (pred(*p)) return true;
    return false;
  }

  // Removes and returns the first item that matches.
  template <class Pred>
  std::unique_ptr<T> RemoveIf(Pred pred) {
    std::lock_guard lock(m_lock);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
      if (pred(**it)) {
        auto item = std::move(*it);
        m_items.erase(it);
        return item;
      }
    }
    return nullptr;
  }

  // Runs fn(item) for each queued item while holding the lock.
  template <class Fn>
  void ForEach(Fn fn) const {
    std::lock_guard lock(m_lock);
    for (const auto& p : m_items) fn(*p);
  }

  std::size_t Count() const {
    std::lock_guard lock(m_lock);
    return m_items.size();
  }

 private:
  mutable std::mutex m_lock;
  std::deque<std::unique_ptr<T>> m_items;
};
