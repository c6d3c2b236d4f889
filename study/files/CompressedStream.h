#pragma once
// Result files compressed as they are written and read, chosen by the file's name: one
// ending in .gz is gzip (zlib's deflate), one ending in .zst is zstd, any other is plain
// text. Every writer of results and every reader of them goes through here, so that any
// result may be compressed and every reader reads what any writer wrote.
//
// Both formats allow streams one after another in one file (gzip members, zstd frames);
// the reader reads them all as one text. A file that ends inside a member or frame (its
// writer was killed) is refused as cut short, unless the reader is told to take what was
// whole, as --resume is; corrupt data is always refused. Every message names the file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::study {

enum class Compression { None, Gzip, Zstd };

// By the name's ending: ".gz" gzip, ".zst" zstd, anything else none.
Compression CompressionOf(std::string_view path);
// Of an --output: none for standard output ("" or "-"), else by the name.
Compression OutputCompression(std::string_view output);
// ".gz", ".zst", or "" for none.
std::string_view CompressionSuffix(Compression compression);
// "gzip", "zstd" or "plain text", for messages.
std::string_view CompressionName(Compression compression);

// Compresses bytes into an open stream as they come. With Compression::None the bytes are
// written as they are.
class StreamEncoder {
 public:
  enum class Flush {
    None,  // the encoder may hold bytes back for a better compression
    Sync,  // everything given so far can be read back from what is in the file
    End,   // ends the stream (a gzip member's trailer, a zstd frame's end); a later Write starts another
  };

  explicit StreamEncoder(Compression compression);
  ~StreamEncoder();
  StreamEncoder(const StreamEncoder&) = delete;
  StreamEncoder& operator=(const StreamEncoder&) = delete;

  // Writes `bytes` compressed into `file` (every encoder call and every write checked),
  // then flushes as asked; with Sync and End the stdio stream is flushed too. False on any
  // failure; error() says why, without the file's name.
  bool Write(std::FILE* file, std::string_view bytes, Flush flush);
  Compression compression() const { return compression_; }
  const std::string& error() const { return error_; }

 private:
  struct State;
  Compression compression_;
  std::unique_ptr<State> state_;
  bool started_ = false;  // a gzip member or zstd frame is open
  std::string error_;
};

// Reads a file's text, decompressed by the file's name. Data that ends inside a member or
// frame, corrupt data, and data that is not of the format the name says are failures.
class StreamDecoder {
 public:
  StreamDecoder();
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // Opens `path`; false (and error()) if it cannot be.
  bool Open(const std::string& path);
  // Up to `size` bytes of the text into `data`; 0 at the end of the text or at a failure
  // (then error(), which names the file).
  size_t Read(char* data, size_t size);

  const std::string& error() const { return error_; }
  // True when the failure is data that ends inside a member or frame (the file was cut
  // short): everything read before it was whole, as the writer's last flush left it.
  bool cut() const { return cut_; }
  // The open file, for fstat; nothing before Open.
  std::FILE* file() const { return file_.get(); }
  Compression compression() const { return compression_; }

 private:
  bool Refill();
  size_t Fail(std::string message, bool cut = false);

  struct State;
  std::string path_;
  Compression compression_ = Compression::None;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  std::unique_ptr<State> state_;
  std::string input_;
  size_t inputBegin_ = 0, inputEnd_ = 0;
  bool inputEnded_ = false;
  bool inside_ = false;    // inside a member or frame
  uint64_t streams_ = 0;   // members or frames begun
  uint64_t consumed_ = 0;  // bytes of the file taken by the decoder
  bool ended_ = false;
  bool cut_ = false;
  std::string error_;
};

// The whole text of `path`, decompressed by its name; on failure the message (naming the
// file). A file cut short is refused.
std::optional<std::string> ReadWholeText(const std::string& path, std::string& text);

// Writes `contents` to `path` as one atomic replacement (see WriteFileAtomically),
// compressed by the path's name.
bool WriteResultAtomically(const std::string& path, std::string_view contents, std::string& error);

}  // namespace vantorel::study
