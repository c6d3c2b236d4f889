/*
 * Moves buffered rows to the stream and remembers any failure in failed_, which is never reset, so
 * a late Close still reports an early failed write.
 */
#include "RowWriter.h"

namespace vantorel::study {

RowWriter::~RowWriter() { Close(); }

bool RowWriter::Flush() {
  if (file_ == nullptr) return !failed_;
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool RowWriter::Close() {
  if (file_ == nullptr) return !failed_;
  Flush();
  if (file_ != stdout && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool RowWriter::Release() {
  if (file_ == nullptr) return !failed_;
  Flush();
  // With the pointer cleared, the destructor leaves the stream open.
  file_ = nullptr;
  return !failed_;
}

}  // namespace vantorel::study
