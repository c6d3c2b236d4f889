#pragma once
// The random streams of a sweep's tasks: one stream per task, cut from the generator's
// sequence by jumping ahead from the seed, so that a task's stream depends only on the
// seed, the spacing and the task's number.
#include <cstdint>
#include <optional>
#include <string>

#include "RandomStream.h"

namespace vantorel::study {

// Draws between the starting states of consecutive tasks, unless --stream-spacing says
// otherwise. For minstd 2^27 (a default run takes about 10^8 draws, so 16 tasks fill the
// period); for splitmix64 2^40 (2^24 tasks of up to 10^12 draws each).
uint64_t DefaultSpacing(RandomStream::Kind kind);

// The largest spacing that keeps tasks apart: the period for minstd, 2^64 - 1 otherwise.
uint64_t MaxSpacing(RandomStream::Kind kind);

// Reads the spacing given as --stream-spacing (empty text: the default); on bad input
// returns a one-line message instead.
std::optional<std::string> ReadSpacing(const std::string& text, RandomStream::Kind kind, uint64_t& spacing);

// The stream of task `number` (from 1): the seed's stream jumped ahead by
// (number - 1) * spacing draws (modulo the period); for philox, the stream numbered
// `number` under the key `seed`, which no other task's stream can overlap.
RandomStream TaskStream(RandomStream::Kind kind, uint64_t seed, uint64_t spacing, int64_t number);

// The number of draws that take the generator from state `from` to state `to`, the
// smallest such number for minstd. Both must be states of the generator.
uint64_t DrawsBetween(RandomStream::Kind kind, uint64_t from, uint64_t to);

// True when `tasks` streams spaced `spacing` draws apart need more than the period.
bool StreamsWrap(RandomStream::Kind kind, int64_t tasks, uint64_t spacing);

}  // namespace vantorel::study
