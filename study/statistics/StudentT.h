#pragma once
// Student's t distribution: its distribution function and quantiles for any number of
// degrees of freedom, from the regularized incomplete beta function.
namespace vantorel::study {

// I_x(a, b) for 0 <= x <= 1 and a, b > 0.
double RegularizedIncompleteBeta(double x, double a, double b);

// P(T <= t) for T with `df` degrees of freedom (df > 0).
double StudentTDistribution(double t, double df);

// The t with P(T <= t) = p, for 0 < p < 1 and df > 0, found by bisection to the last
// bits of a double.
double StudentTQuantile(double p, double df);

}  // namespace vantorel::study
