#pragma once
// Buffered output of whole CSV rows: the file only ever receives complete rows.
#include <cstdio>
#include <string>

namespace vantorel::study {

class RowWriter {
 public:
  // Takes a stream already open for writing; closes it unless it is stdout.
  explicit RowWriter(std::FILE* file) : file_(file) { buffer_.reserve(kFlushAt + 4096); }
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // False when the stream given was null (it could not be opened) or is closed.
  bool Open() const { return file_ != nullptr; }
  // Rows are appended here; call RowsAdded() after each complete row or group of rows.
  std::string& buffer() { return buffer_; }
  void RowsAdded() {
    if (buffer_.size() >= kFlushAt) Flush();
  }
  // Writes out everything buffered; false once any write has failed.
  bool Flush();
  // Flushes and closes; false if anything could not be written.
  bool Close();
  // Flushes and hands the stream back open to its owner; false if anything could not be written.
  bool Release();
  // True once any write has failed.
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace vantorel::study
