// TPinned<T>: a record, index page or BLOB block pinned in its cache for as long as the handle
// holds it. A pinned item is neither evicted nor refreshed by a read, and a modified one is not
// written; the handle gives the pin back when it goes, when it is released early (before work
// that writes the cache) or when another pin is moved into it. It moves, never copies, so that
// each pin is given back once. T provides Unpin.
#pragma once

#include <utility>

namespace sklad {

template <typename T>
class TPinned {
 public:
  TPinned() = default;
  // Takes over a pin the cache has already counted on the item.
  explicit TPinned(T* item) : FItem(item) {}
  TPinned(TPinned&& other) noexcept : FItem(std::exchange(other.FItem, nullptr)) {}
  TPinned& operator=(TPinned&& other) noexcept {
    if (this != &other) {
      Release();
      FItem = std::exchange(other.FItem, nullptr);
    }
    return *this;
  }
  TPinned(const TPinned&) = delete;
  TPinned& operator=(const TPinned&) = delete;
  ~TPinned() { Release(); }

  // Gives the pin back now; the handle holds nothing afterwards.
  void Release() {
    if (FItem != nullptr) std::exchange(FItem, nullptr)->Unpin();
  }

  T* Get() const { return FItem; }
  T* operator->() const { return FItem; }
  T& operator*() const { return *FItem; }
  explicit operator bool() const { return FItem != nullptr; }

 private:
  T* FItem = nullptr;
};

}  // namespace sklad
