#pragma once
// A list one pointer wide that allocates nothing while empty. Records kept by
// the hundred thousand (chat messages) carry several lists that are nearly
// always empty; as std::vector each would cost three pointers per record.
// The interface is the part of std::vector those records use; iterators are
// plain pointers.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tixo {

template <typename T>
class CompactList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  CompactList() = default;
  CompactList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
  CompactList(std::vector<T> items) {
    assign(std::move(items));
  }  // NOLINT: converts like the vector it stands for
  CompactList(const CompactList& other) { assign(other.v_ ? std::vector<T>(*other.v_) : std::vector<T>()); }
  CompactList(CompactList&&) noexcept = default;
  CompactList& operator=(const CompactList& other) {
    if (this != &other) assign(other.v_ ? std::vector<T>(*other.v_) : std::vector<T>());
    return *this;
  }
  CompactList& operator=(CompactList&&) noexcept = default;
  ~CompactList() = default;

  bool empty() const { return !v_ || v_->empty(); }
  size_type size() const { return v_ ? v_->size() : 0; }
  void reserve(size_type n) {
    if (n > 0) items().reserve(n);
  }
  void clear() { v_.reset(); }

  void push_back(const T& item) { items().push_back(item); }
  void push_back(T&& item) { items().push_back(std::move(item)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return items().emplace_back(std::forward<Args>(args)...);
  }

  T& operator[](size_type i) { return (*v_)[i]; }
  const T& operator[](size_type i) const { return (*v_)[i]; }
  T& front() { return v_->front(); }
  const T& front() const { return v_->front(); }
  T& back() { return v_->back(); }
  const T& back() const { return v_->back(); }

  iterator begin() { return v_ ? v_->data() : nullptr; }
  iterator end() { return v_ ? v_->data() + v_->size() : nullptr; }
  const_iterator begin() const { return v_ ? v_->data() : nullptr; }
  const_iterator end() const { return v_ ? v_->data() + v_->size() : nullptr; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // A copy as the vector it stands for.
  std::vector<T> toVector() const { return v_ ? *v_ : std::vector<T>(); }

  friend bool operator==(const CompactList& a, const CompactList& b) {
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  std::vector<T>& items() {
    if (!v_) v_ = std::make_unique<std::vector<T>>();
    return *v_;
  }
  void assign(std::vector<T> items) {
    if (items.empty())
      v_.reset();
    else
      v_ = std::make_unique<std::vector<T>>(std::move(items));
  }

  std::unique_ptr<std::vector<T>> v_;
};

}  // namespace tixo
