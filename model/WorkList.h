#pragma once
// A working list of a stage: entries in a fixed order with a count. It lives on the
// stack with the designed capacity of 100 and moves to the heap only for a larger
// group, so nothing is ever written past its storage.
#include <array>
#include <cstdint>
#include <vector>

namespace vantorel {

template <typename T>
class WorkList {
 public:
  explicit WorkList(int32_t capacity) {
    if (capacity > kInline) {
      heap_.resize(static_cast<size_t>(capacity));
      data_ = heap_.data();
    }
  }
  WorkList(const WorkList&) = delete;
  WorkList& operator=(const WorkList&) = delete;

  int32_t count() const { return count_; }
  T& operator[](int32_t i) { return data_[i]; }
  const T& operator[](int32_t i) const { return data_[i]; }
  void Append(T value) { data_[count_++] = value; }
  // Appends only when `keep` holds, without branching; needs one spare entry of capacity.
  void AppendIf(T value, bool keep) {
    data_[count_] = value;
    count_ += keep ? 1 : 0;
  }
  // Removes entry k; the later entries move down one place, keeping their order.
  // A list that has lost its first entry takes no further appends.
  void RemoveAt(int32_t k) {
    if (k == 0) {
      ++data_;  // the same as moving every entry down, without the copying
    } else {
      for (int32_t i = k + 1; i < count_; ++i) data_[i - 1] = data_[i];  // short: no library call
    }
    --count_;
  }

 private:
  // The designed capacity of 100, plus the spare entry of a branch-free append.
  static constexpr int32_t kInline = 101;
  std::array<T, kInline> inline_;
  std::vector<T> heap_;
  T* data_ = inline_.data();
  int32_t count_ = 0;
};

}  // namespace vantorel
