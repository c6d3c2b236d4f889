#!/usr/bin/env python3
"""How common is altruism under each combination of the two institutions?

Runs every combination of segmentation and tax (off/on each) with replicates, from
`import vantorel` alone, and reports the share of altruists averaged over each run's
generations: a table of the mean over the replicates with its standard error, and a bar
chart of the same.

    python3 docs/altruism-by-institutions.py                      # the default study
    python3 docs/altruism-by-institutions.py --generations 2000 --replicates 3 --figure quick.png
"""
import argparse

import matplotlib

matplotlib.use("Agg")  # files only: no display needed
import matplotlib.pyplot as plt  # noqa: E402

import vantorel  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generations", type=int, default=50000)
    parser.add_argument("--replicates", type=int, default=10)
    parser.add_argument("--figure", default="altruism-by-institutions.png")
    args = parser.parse_args()

    # splitmix64: 4 x replicates tasks are more than minstd's period holds apart.
    summary = vantorel.sweep({"segmentation": ["off", "on"], "tax": ["off", "on"]},
                             replicates=args.replicates, generations=args.generations, rng="splitmix64")

    table = (summary.groupby(["segmentation", "tax"])["mean_altruist_share"]
             .agg(mean="mean", standard_error="sem", replicates="count")
             .reset_index())
    print(f"Share of altruists, mean over {args.generations} generations, by institutions:")
    print(table.to_string(index=False, float_format=lambda x: f"{x:.4f}"))

    labels = [f"segmentation {s}\ntax {t}" for s, t in zip(table.segmentation, table.tax)]
    figure, axes = plt.subplots(figsize=(7, 4.5))
    axes.bar(labels, table["mean"], yerr=table["standard_error"], capsize=6, color="#3a6fd8")
    axes.set_ylabel("share of altruists (mean over generations)")
    axes.set_ylim(0, 1)
    axes.set_title(f"{args.replicates} replicates of {args.generations} generations; bars: ± one standard error")
    figure.tight_layout()
    figure.savefig(args.figure, dpi=120)
    print(f"figure: {args.figure}")


if __name__ == "__main__":
    main()
