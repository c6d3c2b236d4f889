#include "CompressedStream.h"

#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "AtomicFile.h"

namespace vantorel::study {
namespace {

// The fastest levels: the compressor runs in the writing thread, and on the runner's rows
// the higher levels buy little (docs/performance.md). On a per-group run of 20,000
// generations deflate at level 1 adds about a quarter to the run's time for a sixth of
// the bytes (level 6 takes four times as long for an eighth); zstd at level 1 adds about
// a seventh for a seventh of the bytes (level 3 is no smaller, and slower).
constexpr int kGzipLevel = 1;
constexpr int kZstdLevel = 1;
constexpr size_t kChunk = size_t{1} << 16;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Writes `size` bytes of `data` into `file`; false with the reason on failure.
bool WriteOut(std::FILE* file, const char* data, size_t size, std::string& error) {
  if (size == 0 || std::fwrite(data, 1, size, file) == size) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace

Compression CompressionOf(std::string_view path) {
  if (EndsWith(path, ".gz")) return Compression::Gzip;
  if (EndsWith(path, ".zst")) return Compression::Zstd;
  return Compression::None;
}

Compression OutputCompression(std::string_view output) {
  return output.empty() || output == "-" ? Compression::None : CompressionOf(output);
}

std::string_view CompressionSuffix(Compression compression) {
  switch (compression) {
    case Compression::Gzip:
      return ".gz";
    case Compression::Zstd:
      return ".zst";
    case Compression::None:
      break;
  }
  return "";
}

std::string_view CompressionName(Compression compression) {
  switch (compression) {
    case Compression::Gzip:
      return "gzip";
    case Compression::Zstd:
      return "zstd";
    case Compression::None:
      break;
  }
  return "plain text";
}

// ---------------------------------------------------------------------------------------
// Writing

struct StreamEncoder::State {
  z_stream zlib{};
  bool zlibReady = false;
  ZSTD_CCtx* zstd = nullptr;
  std::vector<char> out = std::vector<char>(kChunk);

  ~State() {
    if (zlibReady) deflateEnd(&zlib);
    ZSTD_freeCCtx(zstd);
  }
};

StreamEncoder::StreamEncoder(Compression compression) : compression_(compression) {
  if (compression_ == Compression::None) return;
  state_ = std::make_unique<State>();
  if (compression_ == Compression::Gzip) {
    // 15 + 16: the largest window, wrapped as gzip (header and CRC-32 trailer).
    if (deflateInit2(&state_->zlib, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK) {
      state_->zlibReady = true;
    } else {
      error_ = "the gzip encoder cannot be set up (out of memory)";
    }
    return;
  }
  state_->zstd = ZSTD_createCCtx();
  // Each frame carries a checksum of its text, so that corrupt data is found when read.
  if (state_->zstd == nullptr ||
      ZSTD_isError(ZSTD_CCtx_setParameter(state_->zstd, ZSTD_c_compressionLevel, kZstdLevel)) ||
      ZSTD_isError(ZSTD_CCtx_setParameter(state_->zstd, ZSTD_c_checksumFlag, 1))) {
    error_ = "the zstd encoder cannot be set up (out of memory)";
  }
}

StreamEncoder::~StreamEncoder() = default;

bool StreamEncoder::Write(std::FILE* file, std::string_view bytes, Flush flush) {
  if (!error_.empty()) return false;
  if (compression_ == Compression::None) {
    if (!WriteOut(file, bytes.data(), bytes.size(), error_)) return false;
  } else if (bytes.empty() && (flush == Flush::None || (flush == Flush::Sync && !started_))) {
    // Nothing to compress, and no stream to flush (an empty end still makes a whole stream).
  } else if (compression_ == Compression::Gzip) {
    z_stream& z = state_->zlib;
    const int mode = flush == Flush::None ? Z_NO_FLUSH : flush == Flush::Sync ? Z_SYNC_FLUSH : Z_FINISH;
    size_t given = 0;
    // deflate takes at most UINT_MAX bytes a call.
    do {
      const size_t part = std::min<size_t>(bytes.size() - given, UINT_MAX);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + given));
      z.avail_in = static_cast<uInt>(part);
      given += part;
      const int step = given == bytes.size() ? mode : Z_NO_FLUSH;
      int result = Z_OK;
      do {
        z.next_out = reinterpret_cast<Bytef*>(state_->out.data());
        z.avail_out = static_cast<uInt>(state_->out.size());
        result = deflate(&z, step);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
          error_ = std::string("deflate failed (") + (z.msg != nullptr ? z.msg : "stream error") + ")";
          return false;
        }
        if (!WriteOut(file, state_->out.data(), state_->out.size() - z.avail_out, error_)) return false;
        // A finish is done at the stream's end; any other call once nothing is left to put out.
      } while (step == Z_FINISH ? result != Z_STREAM_END : z.avail_out == 0);
      if (z.avail_in != 0) {
        error_ = "deflate left input unread";
        return false;
      }
    } while (given < bytes.size());
    started_ = true;
    if (flush == Flush::End) {
      started_ = false;
      if (deflateReset(&z) != Z_OK) {
        error_ = "deflate could not start a new stream";
        return false;
      }
    }
  } else {
    const ZSTD_EndDirective mode = flush == Flush::None   ? ZSTD_e_continue
                                   : flush == Flush::Sync ? ZSTD_e_flush
                                                          : ZSTD_e_end;
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    size_t remaining = 0;
    do {
      ZSTD_outBuffer out{state_->out.data(), state_->out.size(), 0};
      remaining = ZSTD_compressStream2(state_->zstd, &out, &in, mode);
      if (ZSTD_isError(remaining)) {
        error_ = std::string("zstd compression failed (") + ZSTD_getErrorName(remaining) + ")";
        return false;
      }
      if (!WriteOut(file, state_->out.data(), out.pos, error_)) return false;
      // A flush or end is done when nothing remains in the encoder; a continue once all is taken.
    } while (mode == ZSTD_e_continue ? in.pos < in.size : remaining != 0);
    started_ = flush != Flush::End;
  }
  if (flush != Flush::None && std::fflush(file) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Reading

struct StreamDecoder::State {
  z_stream zlib{};
  bool zlibReady = false;
  ZSTD_DStream* zstd = nullptr;

  ~State() {
    if (zlibReady) inflateEnd(&zlib);
    ZSTD_freeDStream(zstd);
  }
};

StreamDecoder::StreamDecoder() = default;
StreamDecoder::~StreamDecoder() = default;

bool StreamDecoder::Open(const std::string& path) {
  path_ = path;
  compression_ = CompressionOf(path);
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) {
    error_ = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  if (compression_ == Compression::None) return true;
  state_ = std::make_unique<State>();
  input_.resize(kChunk);
  bool ready = false;
  if (compression_ == Compression::Gzip) {
    ready = state_->zlibReady = inflateInit2(&state_->zlib, 15 + 16) == Z_OK;
  } else {
    state_->zstd = ZSTD_createDStream();
    ready = state_->zstd != nullptr && !ZSTD_isError(ZSTD_initDStream(state_->zstd));
  }
  if (!ready) error_ = path + ": the " + std::string(CompressionName(compression_)) + " decoder cannot be set up";
  return ready;
}

size_t StreamDecoder::Fail(std::string message, bool cut) {
  error_ = path_ + ": " + std::move(message);
  cut_ = cut;
  return 0;
}

bool StreamDecoder::Refill() {
  if (inputBegin_ < inputEnd_ || inputEnded_) return true;
  inputBegin_ = 0;
  inputEnd_ = std::fread(input_.data(), 1, input_.size(), file_.get());
  if (inputEnd_ == 0) {
    if (std::ferror(file_.get())) {
      Fail(std::string("cannot be read (") + std::strerror(errno) + ")");
      return false;
    }
    inputEnded_ = true;
  }
  return true;
}

size_t StreamDecoder::Read(char* data, size_t size) {
  if (ended_ || !error_.empty() || size == 0 || !file_) return 0;
  if (compression_ == Compression::None) {
    const size_t got = std::fread(data, 1, size, file_.get());
    if (got == 0 && std::ferror(file_.get())) return Fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    ended_ = got == 0;
    return got;
  }
  const std::string format(CompressionName(compression_));
  const std::string suffix(CompressionSuffix(compression_));
  const auto corrupt = [&](const std::string& why) {
    return Fail("corrupt " + format + " data near byte " + std::to_string(consumed_) + " of the file (" + why + ")");
  };
  size_t produced = 0;
  while (produced == 0) {
    if (!Refill()) return 0;
    if (consumed_ == 0 && inputBegin_ < inputEnd_) {
      // The file's first bytes say its format: another format under this name is refused
      // as such, not as corrupt data.
      const std::string_view magic = compression_ == Compression::Gzip ? "\x1f\x8b" : "\x28\xb5\x2f\xfd";
      const std::string_view start(input_.data(), std::min(inputEnd_, magic.size()));
      if (!magic.starts_with(start)) {
        return Fail("not " + format + " data, though its name ends in " + suffix);
      }
    }
    // Every byte of the file taken: the decoder may still hold text to give.
    const bool dry = inputBegin_ == inputEnd_;
    if (dry && !inside_) {
      ended_ = true;
      return 0;
    }
    const size_t before = inputBegin_;
    if (compression_ == Compression::Gzip) {
      z_stream& z = state_->zlib;
      if (!inside_) {
        // A member begins (the first, or one more after a whole one).
        if (streams_ > 0 && inflateReset(&z) != Z_OK) return Fail("the gzip decoder cannot be reset");
        inside_ = true;
        ++streams_;
      }
      z.next_in = reinterpret_cast<Bytef*>(input_.data() + inputBegin_);
      z.avail_in = static_cast<uInt>(inputEnd_ - inputBegin_);
      z.next_out = reinterpret_cast<Bytef*>(data);
      z.avail_out = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
      const uInt room = z.avail_out;
      const int result = inflate(&z, Z_NO_FLUSH);
      inputBegin_ = inputEnd_ - z.avail_in;
      produced = room - z.avail_out;
      if (result == Z_STREAM_END) {
        inside_ = false;
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        consumed_ += inputBegin_ - before;
        return corrupt(z.msg != nullptr ? z.msg : "inflate failed");
      }
    } else {
      ZSTD_inBuffer in{input_.data() + inputBegin_, inputEnd_ - inputBegin_, 0};
      ZSTD_outBuffer out{data, size, 0};
      const size_t result = ZSTD_decompressStream(state_->zstd, &out, &in);
      inputBegin_ += in.pos;
      produced = out.pos;
      if (ZSTD_isError(result)) {
        consumed_ += inputBegin_ - before;
        return corrupt(ZSTD_getErrorName(result));
      }
      if (!inside_ && in.pos > 0) ++streams_;
      // 0: a frame is decoded and flushed whole; the next bytes, if any, begin another.
      inside_ = result != 0;
    }
    consumed_ += inputBegin_ - before;
    if (dry && produced == 0 && inside_) {
      return Fail("the " + format + " data ends inside a " + (compression_ == Compression::Gzip ? "member" : "frame") +
                      ": the file was cut short",
                  true);
    }
    if (!dry && produced == 0 && inputBegin_ == before && inside_) return corrupt("the decoder makes no progress");
  }
  return produced;
}

std::optional<std::string> ReadWholeText(const std::string& path, std::string& text) {
  StreamDecoder in;
  if (!in.Open(path)) return in.error();
  text.clear();
  std::vector<char> chunk(size_t{1} << 20);
  while (const size_t got = in.Read(chunk.data(), chunk.size())) text.append(chunk.data(), got);
  if (!in.error().empty()) return in.error();
  return std::nullopt;
}

bool WriteResultAtomically(const std::string& path, std::string_view contents, std::string& error) {
  const Compression compression = CompressionOf(path);
  if (compression == Compression::None) return WriteFileAtomically(path, contents, error);
  AtomicFile file(path);
  if (!file.Create(error)) return false;
  StreamEncoder encoder(compression);
  if (!encoder.Write(file.stream(), contents, StreamEncoder::Flush::End)) {
    error = path + ": cannot be written: " + encoder.error();
    return false;
  }
  return file.Commit(error);
}

}  // namespace vantorel::study
