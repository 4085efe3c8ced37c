"""The exact mathematics of the card deck's tests, worked out apart from the code under test.

  deck_math.py counts        classifies every 5-card hand of a 52-card deck and prints the count
                             of each category, straight flush first
  deck_math.py hands FILE    FILE holds dealt hands, 5 bytes each (cards 0..51); prints
                             "chi2 df p" of their categories against the exact counts
  deck_math.py table FILE    FILE holds rows of observed counts, one row a line; every row is
                             expected to be uniform over its cells; prints "chi2 df p"

A card is suit * 13 + value, value 0 the ace, 1..9 two to ten, 10..12 jack, queen, king.
"""
import itertools
import math
import sys

CATEGORIES = ["straight flush", "four of a kind", "full house", "flush", "straight",
              "three of a kind", "two pair", "pair", "high card"]
# The published counts out of C(52, 5) = 2,598,960.
PUBLISHED = [40, 624, 3744, 5108, 10200, 54912, 123552, 1098240, 1302540]


def category(hand):
    values = sorted(c % 13 for c in hand)
    flush = len({c // 13 for c in hand}) == 1
    distinct = sorted(set(values))
    straight = len(distinct) == 5 and (distinct[4] - distinct[0] == 4 or
                                       distinct == [0, 9, 10, 11, 12])  # ten to ace
    groups = sorted((values.count(v) for v in distinct), reverse=True)
    if straight and flush:
        return 0
    if groups[0] == 4:
        return 1
    if groups == [3, 2]:
        return 2
    if flush:
        return 3
    if straight:
        return 4
    if groups[0] == 3:
        return 5
    if groups == [2, 2, 1]:
        return 6
    if groups[0] == 2:
        return 7
    return 8


def upper_gamma_q(a, x):
    """The regularised upper incomplete gamma function Q(a, x)."""
    if x <= 0:
        return 1.0
    lg = math.lgamma(a)
    if x < a + 1:
        term = total = 1.0 / a
        n = a
        while abs(term) > abs(total) * 1e-15:
            n += 1
            term *= x / n
            total += term
        return max(0.0, 1.0 - total * math.exp(-x + a * math.log(x) - lg))
    # Lentz's continued fraction.
    tiny = 1e-300
    b = x + 1 - a
    c = 1 / tiny
    d = 1 / b
    h = d
    i = 1
    while True:
        an = -i * (i - a)
        b += 2
        d = an * d + b
        d = tiny if abs(d) < tiny else d
        c = b + an / c
        c = tiny if abs(c) < tiny else c
        d = 1 / d
        delta = d * c
        h *= delta
        if abs(delta - 1) < 1e-15:
            break
        i += 1
    return math.exp(-x + a * math.log(x) - lg) * h


def report(chi2, df):
    print("%.6f %d %.6g" % (chi2, df, upper_gamma_q(df / 2.0, chi2 / 2.0)))


def counts():
    n = [0] * len(CATEGORIES)
    for hand in itertools.combinations(range(52), 5):
        n[category(hand)] += 1
    print(" ".join(str(k) for k in n))


def hands(path):
    data = open(path, "rb").read()
    assert len(data) % 5 == 0
    observed = [0] * len(CATEGORIES)
    for i in range(0, len(data), 5):
        hand = data[i:i + 5]
        assert len(set(hand)) == 5 and max(hand) < 52
        observed[category(hand)] += 1
    total = len(data) // 5
    everything = sum(PUBLISHED)
    assert everything == math.comb(52, 5)
    chi2 = sum((o - total * p / everything) ** 2 / (total * p / everything)
               for o, p in zip(observed, PUBLISHED))
    report(chi2, len(CATEGORIES) - 1)


def table(path):
    chi2 = 0.0
    df = 0
    for line in open(path):
        row = [int(v) for v in line.split()]
        if not row:
            continue
        expected = sum(row) / len(row)
        chi2 += sum((o - expected) ** 2 / expected for o in row)
        df += len(row) - 1
    report(chi2, df)


if __name__ == "__main__":
    {"counts": counts, "hands": hands, "table": table}[sys.argv[1]](*sys.argv[2:])
