#pragma once
// Working storage of the stages: a buffer on the stack that moves to the heap only when
// more entries are asked for than it holds inline, so nothing is ever written past its
// storage; and the working list built on it.
#include <array>
#include <cstdint>
#include <vector>

namespace vantorel {

// Room for `size` entries: inline up to kInline, on the heap beyond.
template <typename T, int32_t kInline>
class SmallBuffer {
 public:
  explicit SmallBuffer(int32_t size) {
    if (size > kInline) {
      heap_.resize(static_cast<size_t>(size));
      data_ = heap_.data();
    }
  }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;
  T& operator[](int32_t i) { return data_[i]; }
  T* data() { return data_; }

 private:
  std::array<T, kInline> inline_;
  std::vector<T> heap_;
  T* data_ = inline_.data();
};

// Entries in a fixed order with a count, inline up to the designed group capacity of 100.
template <typename T>
class WorkList {
 public:
  explicit WorkList(int32_t capacity) : storage_(capacity) {}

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
  SmallBuffer<T, 101> storage_;
  T* data_ = storage_.data();
  int32_t count_ = 0;
};

}  // namespace vantorel
