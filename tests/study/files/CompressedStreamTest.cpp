// The compressed stream every writer and reader of results goes through: what is written
// reads back whole in each format, however it was flushed and however many streams follow
// one another; a file cut short, corrupt, or of another format is refused naming it.
#include "CompressedStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace vantorel::study {
namespace {

namespace fs = std::filesystem;
using Flush = StreamEncoder::Flush;
using CompressedStreamTest = ScratchFolderTest;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rows like a trajectory's: repetitive enough to compress, varied enough to take blocks.
std::string Rows(int count, int from = 0) {
  std::string text;
  for (int i = from; i < from + count; ++i) {
    text += "1," + std::to_string(i) + ",0." + std::to_string(i * 7919 % 100000) + ",0.25,17\n";
  }
  return text;
}

// Writes `pieces` into `path` through one encoder, each followed by its flush.
void WritePieces(const std::string& path, const std::vector<std::pair<std::string, Flush>>& pieces) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  StreamEncoder encoder(CompressionOf(path));
  for (const auto& [text, flush] : pieces) ASSERT_TRUE(encoder.Write(file, text, flush)) << encoder.error();
  ASSERT_EQ(std::fclose(file), 0);
}

// Reads what a reader told to take what was whole (as --resume is) takes, and how it ended.
std::string ReadUpToCut(const std::string& path, StreamDecoder& in) {
  EXPECT_TRUE(in.Open(path)) << in.error();
  std::string text;
  char chunk[4096];
  while (const size_t got = in.Read(chunk, sizeof chunk)) text.append(chunk, got);
  return text;
}

const char* const kNames[] = {"plain.csv", "rows.csv.gz", "rows.csv.zst"};

TEST_F(CompressedStreamTest, TheNameChoosesTheFormat) {
  const std::vector<std::pair<std::string, Compression>> cases = {
      {"out.csv", Compression::None},     {"out.csv.gz", Compression::Gzip},
      {"out.csv.zst", Compression::Zstd}, {"dir.gz/out.csv", Compression::None},
      {"out.gzip", Compression::None},    {"out.csv.GZ", Compression::None},
      {"gz", Compression::None},          {".zst", Compression::Zstd},
  };
  for (const auto& [name, compression] : cases) EXPECT_EQ(CompressionOf(name), compression) << name;
  EXPECT_EQ(OutputCompression("-"), Compression::None);
  EXPECT_EQ(OutputCompression(""), Compression::None);
  EXPECT_EQ(OutputCompression("a.zst"), Compression::Zstd);
}

// Every way a writer hands its rows over reads back as the same text: rows held back,
// flushed row by row as a sweep's summary is, ended and continued in a second stream as a
// resumed sweep's is, a large piece, and nothing at all.
TEST_F(CompressedStreamTest, WhatIsWrittenReadsBackWhole) {
  const std::string big = Rows(40000);
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Flush>>>> cases = {
      {"held", {{Rows(100), Flush::None}, {Rows(100, 100), Flush::None}, {"", Flush::End}}},
      {"row by row", {{Rows(1), Flush::Sync}, {Rows(1, 1), Flush::Sync}, {"", Flush::Sync}, {Rows(1, 2), Flush::End}}},
      {"two streams", {{Rows(50), Flush::End}, {Rows(50, 50), Flush::Sync}, {Rows(5, 100), Flush::End}}},
      {"large", {{big, Flush::None}, {big, Flush::End}}},
      {"empty", {{"", Flush::End}}},
  };
  for (const char* name : kNames) {
    for (const auto& [label, pieces] : cases) {
      SCOPED_TRACE(std::string(name) + ", " + label);
      const std::string path = Path(name);
      WritePieces(path, pieces);
      std::string expected;
      for (const auto& piece : pieces) expected += piece.first;
      std::string text;
      const auto problem = ReadWholeText(path, text);
      ASSERT_FALSE(problem) << *problem;
      EXPECT_TRUE(text == expected) << text.size() << " bytes read, " << expected.size() << " written";
      if (CompressionOf(path) != Compression::None && label == std::string("large")) {
        EXPECT_LT(Bytes(path).size(), expected.size() / 3);  // compressed, not stored
      }
    }
  }
}

// Files joined end to end (`cat a.gz b.gz`, as parallel compressors write) read as one.
TEST_F(CompressedStreamTest, FilesJoinedEndToEndReadAsOne) {
  for (const char* name : {"joined.csv.gz", "joined.csv.zst"}) {
    SCOPED_TRACE(name);
    const std::string first = Path(std::string("first-") + name);
    const std::string second = Path(std::string("second-") + name);
    WritePieces(first, {{Rows(300), Flush::End}});
    WritePieces(second, {{Rows(300, 300), Flush::End}});
    const std::string joined = Path(name);
    PutBytes(joined, Bytes(first) + Bytes(second));
    std::string text;
    ASSERT_FALSE(ReadWholeText(joined, text));
    EXPECT_TRUE(text == Rows(600));
  }
}

// The same bytes as the system's own gzip and zstd read and write them.
TEST_F(CompressedStreamTest, TheSystemsToolsReadWhatIsWrittenAndWriteWhatIsRead) {
  for (const auto& [name, tool] : {std::pair{"tools.csv.gz", "gzip"}, std::pair{"tools.csv.zst", "zstd"}}) {
    SCOPED_TRACE(name);
    if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
      GTEST_SKIP() << tool << " is not installed";
    }
    const std::string path = Path(name);
    WritePieces(path, {{Rows(500), Flush::Sync}, {Rows(500, 500), Flush::End}});
    const std::string plain = Path(std::string(name) + ".txt");
    ASSERT_EQ(std::system((std::string(tool) + " -dc " + path + " > " + plain).c_str()), 0);
    EXPECT_TRUE(Bytes(plain) == Rows(1000));
    const std::string made = Path(std::string("made-") + name);
    ASSERT_EQ(std::system((std::string(tool) + " -c " + plain + " > " + made).c_str()), 0);
    std::string text;
    ASSERT_FALSE(ReadWholeText(made, text));
    EXPECT_TRUE(text == Rows(1000));
  }
}

// A writer killed after flushing some rows leaves a file that ends inside its stream: it is
// refused as cut short, naming the file, and what was read before the cut is exactly the
// rows flushed (none of them broken), which is what --resume keeps.
TEST_F(CompressedStreamTest, AFileCutShortIsRefusedAfterItsFlushedRows) {
  for (const char* name : {"cut.csv.gz", "cut.csv.zst"}) {
    SCOPED_TRACE(name);
    const std::string whole = Path(std::string("whole-") + name);
    // The first rows flushed, then more rows held in the encoder when the writer dies.
    std::FILE* file = std::fopen(whole.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    StreamEncoder encoder(CompressionOf(whole));
    ASSERT_TRUE(encoder.Write(file, Rows(200), Flush::Sync));
    const long flushedAt = std::ftell(file);
    ASSERT_TRUE(encoder.Write(file, Rows(200, 200), Flush::Sync));
    ASSERT_EQ(std::fclose(file), 0);
    const std::string bytes = Bytes(whole);
    const std::string path = Path(name);
    for (const size_t keep :
         {static_cast<size_t>(flushedAt), static_cast<size_t>(flushedAt) + 7, bytes.size() - 1, bytes.size()}) {
      SCOPED_TRACE(keep);
      PutBytes(path, bytes.substr(0, keep));
      std::string text;
      const auto problem = ReadWholeText(path, text);
      ASSERT_TRUE(problem);
      EXPECT_EQ(*problem, path + ": the " + std::string(CompressionName(CompressionOf(path))) + " data ends inside a " +
                              (CompressionOf(path) == Compression::Gzip ? "member" : "frame") +
                              ": the file was cut short");
      StreamDecoder in;
      const std::string read = ReadUpToCut(path, in);
      EXPECT_TRUE(in.cut());
      EXPECT_TRUE(Rows(400).starts_with(read));
      EXPECT_GE(read.size(), Rows(200).size());
      if (keep == bytes.size()) {
        EXPECT_TRUE(read == Rows(400));  // flushed, but never ended
      }
    }
  }
}

// Damaged data is refused naming the file, and never read as a cut (which --resume would
// take as a killed writer's file): a changed byte inside the data, bytes after the last
// stream, and a file of another format under the name.
TEST_F(CompressedStreamTest, DamagedDataIsRefusedNamingTheFile) {
  for (const char* name : {"damaged.csv.gz", "damaged.csv.zst"}) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    WritePieces(path, {{Rows(2000), Flush::End}});
    const std::string bytes = Bytes(path);
    const std::string format(CompressionName(CompressionOf(path)));
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {flipped, ": corrupt " + format + " data near byte "},
        {bytes + "trailing", ": corrupt " + format + " data near byte "},
        {Rows(20),
         ": not " + format + " data, though its name ends in " + std::string(CompressionSuffix(CompressionOf(path)))},
    };
    for (const auto& [damaged, message] : cases) {
      PutBytes(path, damaged);
      std::string text;
      const auto problem = ReadWholeText(path, text);
      ASSERT_TRUE(problem);
      EXPECT_TRUE(problem->starts_with(path + message)) << *problem;
      StreamDecoder in;
      ReadUpToCut(path, in);
      EXPECT_FALSE(in.cut());
    }
  }
}

// An empty compressed file holds no text: a writer that died before its first flush.
TEST_F(CompressedStreamTest, AnEmptyFileHoldsNoText) {
  for (const char* name : kNames) {
    const std::string path = Path(std::string("empty-") + name);
    PutBytes(path, "");
    std::string text = "left over";
    EXPECT_FALSE(ReadWholeText(path, text)) << name;
    EXPECT_EQ(text, "");
  }
}

TEST_F(CompressedStreamTest, AResultIsWrittenWholeUnderItsName) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string path = Path(std::string("atomic-") + name);
    std::string error;
    ASSERT_TRUE(WriteResultAtomically(path, Rows(100), error)) << error;
    std::string text;
    ASSERT_FALSE(ReadWholeText(path, text));
    EXPECT_TRUE(text == Rows(100));
    EXPECT_EQ(Bytes(path) == Rows(100), CompressionOf(path) == Compression::None);
    // No temporary is left beside it.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
}

TEST_F(CompressedStreamTest, AFailedWriteIsReported) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    StreamEncoder encoder(CompressionOf(name));
    // However much the encoder holds back, the failure shows by the stream's end.
    const bool written = encoder.Write(full, Rows(10), Flush::None) && encoder.Write(full, "", Flush::End);
    std::fclose(full);
    EXPECT_FALSE(written);
    EXPECT_EQ(encoder.error(), "No space left on device");
  }
}

}  // namespace
}  // namespace vantorel::study
