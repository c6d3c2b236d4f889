#pragma once
// Buffered output of whole CSV rows: the file only ever receives complete rows. The rows
// may be compressed on their way (see CompressedStream.h); then every Flush leaves the
// rows so far readable from the file, and closing ends the compressed stream.
#include <cstdio>
#include <string>

#include "CompressedStream.h"

namespace vantorel::study {

class RowWriter {
 public:
  // Takes a stream already open for writing; closes it unless it is stdout.
  explicit RowWriter(std::FILE* file, Compression compression = Compression::None)
      : file_(file), encoder_(compression) {
    buffer_.reserve(kFlushAt + 4096);
  }
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // False when the stream given was null (it could not be opened) or is closed.
  bool Open() const { return file_ != nullptr; }
  // Rows are appended here; call RowsAdded() after each complete row or group of rows.
  std::string& buffer() { return buffer_; }
  void RowsAdded() {
    if (buffer_.size() >= kFlushAt) Pass(StreamEncoder::Flush::None);
  }
  // Writes out everything buffered; false once any write has failed.
  bool Flush();
  // Flushes, ends a compressed stream and closes; false if anything could not be written.
  bool Close();
  // Flushes, ends a compressed stream and hands the stream back open to its owner; false
  // if anything could not be written.
  bool Release();
  // True once any write has failed.
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  // Hands the buffer to the encoder with `flush`; plain text is always flushed to the file.
  bool Pass(StreamEncoder::Flush flush);

  std::FILE* file_;
  StreamEncoder encoder_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace vantorel::study
