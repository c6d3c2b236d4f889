#include "Payoffs.h"

#include "Precision.h"

namespace vantorel {
namespace {

// Each new payoff is formed in extended precision and rounded once when stored.
double Cooperated(double payoff, double b, double c) {
  return static_cast<double>((static_cast<Real>(payoff) + b) - c + 2);
}
double Gave(double payoff, double c) { return static_cast<double>(static_cast<Real>(payoff) - c + 2); }
double Received(double payoff, double b) {
  return static_cast<double>(static_cast<Real>(payoff) + b + 2);
}
double Defected(double payoff) { return static_cast<double>(static_cast<Real>(payoff) + 2); }

void PairStep(CGroup& group, CAgent& i, CAgent& j) {
  const bool iGives = i.type == 0;
  const bool jGives = j.type == 0;
  if (iGives && jGives) {
    i.payoff = Cooperated(i.payoff, group.b, group.c);
    j.payoff = Cooperated(j.payoff, group.b, group.c);
  } else if (iGives) {
    i.payoff = Gave(i.payoff, group.c);
    j.payoff = Received(j.payoff, group.b);
  } else if (jGives) {
    i.payoff = Received(i.payoff, group.b);
    j.payoff = Gave(j.payoff, group.c);
  } else {
    i.payoff = Defected(i.payoff);
    j.payoff = Defected(j.payoff);
  }
}

// A segregated member is paid as if it had met a member of its own type.
void SegregatedStep(const CGroup& group, CAgent& a) {
  a.payoff = a.type == 0 ? Cooperated(a.payoff, group.b, group.c) : Defected(a.payoff);
}

// Levies taxRate of every player's payoff into a pool and shares it out evenly.
void Tax(CGroup& group) {
  const Real keep = 1 - static_cast<Real>(group.taxRate);
  double pool = 0.0;
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.single == 1) continue;
    pool = static_cast<double>(static_cast<Real>(a.payoff) * group.taxRate + pool);
    a.payoff = static_cast<double>(a.payoff * keep);
  }
  if (group.players <= 0) return;  // nobody played: nothing to share
  const double share = static_cast<double>(static_cast<Real>(pool) / group.players);
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.single != 1) a.payoff = static_cast<double>(static_cast<Real>(a.payoff) + share);
  }
}

}  // namespace

void PlayGame(CGroup& group, bool segmented, bool taxed) {
  for (int32_t i = 0; i < group.size; ++i) group[i].paired = 0;
  int32_t players = 0;
  if (segmented) {
    for (int32_t i = 0; i < group.size; ++i) {
      CAgent& a = group[i];
      if (a.segregated == 1 && a.single != 1) {
        SegregatedStep(group, a);
        ++players;
      }
    }
  }
  int32_t pairs = 0;
  for (int32_t i = 0; i < group.size; ++i) {
    CAgent& a = group[i];
    if (a.paired == 1 || a.single == 1 || (segmented && a.segregated == 1)) continue;
    CAgent& partner = group[a.partner];
    ++pairs;
    PairStep(group, a, partner);
    a.paired = 1;
    partner.paired = 1;
  }
  group.players = players + 2 * pairs;
  if (taxed) Tax(group);
}

void PayoffsPlain(CGroup& group) { PlayGame(group, false, false); }
void PayoffsSegmented(CGroup& group) { PlayGame(group, true, false); }
void PayoffsTaxed(CGroup& group) { PlayGame(group, false, true); }
void PayoffsSegmentedTaxed(CGroup& group) { PlayGame(group, true, true); }

}  // namespace vantorel
