/*
 * Posting goes through the shared Link: each WindowRef keeps the window's Link, StopPosts clears
 * its pointer, and the Link's lock keeps that clearing and a delivery from overlapping.
 */
#include "kit/Window.h"

namespace kit {

bool WindowRef::Post(int id, std::intptr_t mp1, std::intptr_t mp2, std::unique_ptr<Payload> payload) const {
  if (!m_link) return false;
  std::lock_guard lock(m_link->lock);
  if (!m_link->window) return false;  // the payload is freed here
  m_link->window->Enqueue(PostedMessage{id, mp1, mp2, std::move(payload)});
  return true;
}

bool WindowRef::Alive() const {
  if (!m_link) return false;
  std::lock_guard lock(m_link->lock);
  return m_link->window != nullptr;
}

Window::Window() : m_link(std::make_shared<WindowRef::Link>()) { m_link->window = this; }

Window::~Window() { StopPosts(); }

void Window::StopPosts() {
  std::lock_guard lock(m_link->lock);
  m_link->window = nullptr;
}

}  // namespace kit
