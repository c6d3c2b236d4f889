/*
 * Drains buffered rows through the encoder into the file; file_ turns null once Close or Release
 * is done, so a later call, the destructor's included, only reports the result.
 */
#include "RowWriter.h"

namespace vantorel::study {

RowWriter::~RowWriter() { Close(); }

bool RowWriter::Pass(StreamEncoder::Flush flush) {
  if (file_ == nullptr) return !failed_;
  if (encoder_.compression() == Compression::None && flush == StreamEncoder::Flush::None) {
    flush = StreamEncoder::Flush::Sync;
  }
  // After a failure nothing more is written, yet the buffer is still emptied so it cannot keep
  // growing.
  if (!failed_ && !encoder_.Write(file_, buffer_, flush)) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool RowWriter::Flush() { return Pass(StreamEncoder::Flush::Sync); }

bool RowWriter::Close() {
  if (file_ == nullptr) return !failed_;
  Pass(StreamEncoder::Flush::End);
  if (file_ != stdout && std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool RowWriter::Release() {
  if (file_ == nullptr) return !failed_;
  Pass(StreamEncoder::Flush::End);
  file_ = nullptr;
  return !failed_;
}

}  // namespace vantorel::study
