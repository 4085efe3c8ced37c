#!/usr/bin/python3
"""The slot machine's odds and its exact return to player, from the odds, bands and pays as
written down for the game (not from the machine's code).

Prints one line per value: "threshold <row> <value>", "bonus <row> <value>", "band <id> <size>",
"nowin <size>", "bonusrate <fraction>", "rtp <coins> <fraction> <float>" (per coin, mega
jackpot left out), "jackpotshare <fraction>", "jackpotband <size>" and "range <values>"."""
from fractions import Fraction

RANGE = 100000001  # a draw is 0 .. 100000000
SCALE = 100000000

# Rows 0-22 of the outcome draw: (outcome id or None, one chance in N; 0 = never).
ROWS = [(101, 7), (102, 35), (103, 150), (104, 35), (105, 150), (106, 750), (107, 1500),
        (108, 20), (109, 220), (110, 2000), (111, 100), (112, 1000), (113, 10000)] + \
       [(None, 0)] * 9 + [(123, 250000)]

# Pays by coins bet 1-4; id 123 with four coins pays the mega jackpot instead of coins.
PAYS = {101: (2, 4, 6, 8), 102: (5, 10, 15, 20), 103: (10, 20, 30, 40), 104: (5, 10, 15, 20),
        105: (10, 20, 30, 40), 106: (25, 50, 75, 100), 107: (50, 100, 150, 200),
        108: (0, 0, 0, 0), 109: (0, 0, 0, 0), 110: (0, 0, 0, 0), 111: (0, 0, 0, 0),
        112: (0, 0, 0, 0), 113: (250, 500, 750, 1000), 123: (1000, 2000, 3000, 0)}
BONUS_COINS = {1: (5, 10, 15, 20), 2: (10, 20, 30, 40), 3: (50, 100, 150, 200),
               4: (100, 200, 300, 400)}


def thresholds():
    t = [1]
    for _, n in ROWS:
        t.append(t[-1] + (int(float(SCALE) / n) if n else 0))  # trunc of a double division
    return t


def bonus_thresholds():
    b4 = SCALE
    b3 = b4 - int(float(SCALE) / 120)
    b2 = b3 - int(float(SCALE) / 50)
    b1 = b2 - int(float(SCALE) / 1.5)
    return [1, b1, b2, b3, b4]


def bands(t):
    """Values of each outcome id; the jackpot row is tested last, so it wins an overlap."""
    size = {}
    for i, (oid, _) in enumerate(ROWS):
        if oid is not None:
            size[oid] = t[i + 1] - t[i]
    size[100] = RANGE - sum(size.values())
    return size


def bonus_odds(b):
    """Chance of each bonus id; a draw of 0 matches no band and is drawn again."""
    counts = {1: b[1] - b[0], 2: b[2] - b[1], 3: b[3] - b[2], 4: b[4] - b[3] + 1}
    total = sum(counts.values())
    return {k: Fraction(v, total) for k, v in counts.items()}


def chain(p):
    """Items held, 0-2 (three pay the bonus at once and are cleared). Outcomes 108-113 pick reels
    uniformly, so the count held is a Markov chain. Returns the stationary distribution and the
    chance of a bonus from each state."""
    third = Fraction(1, 3)
    step = [[Fraction(0)] * 3 for _ in range(3)]
    bonus = [Fraction(0)] * 3

    def go(k, target, q):
        if target >= 3:
            bonus[k] += q
            step[k][0] += q
        else:
            step[k][target] += q

    for k in range(3):
        # 108: one random reel gets an item.
        go(k, k, p[108] * k * third)
        go(k, k + 1, p[108] * (3 - k) * third)
        # 109: one random reel is left, the other two get items.
        go(k, 3, p[109] * k * third)
        go(k, 2, p[109] * (3 - k) * third)
        # 110: all three.
        go(k, 3, p[110])
        # 111: one random reel loses its item.
        go(k, k - 1, p[111] * k * third)
        go(k, k, p[111] * (3 - k) * third)
        # 112: one random reel keeps its item, the other two lose theirs.
        go(k, 1, p[112] * k * third)
        go(k, 0, p[112] * (3 - k) * third)
        # 113: all lost.
        go(k, 0, p[113])
        moved = p[108] + p[109] + p[110] + p[111] + p[112] + p[113]
        step[k][k] += 1 - moved
    # Solve pi = pi * step with sum 1 (three unknowns, exact).
    a = [[step[j][i] - (1 if i == j else 0) for j in range(3)] for i in range(3)]
    a[2] = [Fraction(1)] * 3
    rhs = [Fraction(0), Fraction(0), Fraction(1)]
    n = 3
    for col in range(n):
        piv = next(r for r in range(col, n) if a[r][col] != 0)
        a[col], a[piv] = a[piv], a[col]
        rhs[col], rhs[piv] = rhs[piv], rhs[col]
        for r in range(n):
            if r != col and a[r][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [x - f * y for x, y in zip(a[r], a[col])]
                rhs[r] -= f * rhs[col]
    pi = [rhs[i] / a[i][i] for i in range(n)]
    return pi, bonus


def main():
    t = thresholds()
    b = bonus_thresholds()
    size = bands(t)
    p = {k: Fraction(v, RANGE) for k, v in size.items()}
    pi, bonus = chain(p)
    rate = sum(pi[k] * bonus[k] for k in range(3))
    odds = bonus_odds(b)
    print("range", RANGE)
    for i, v in enumerate(t):
        print("threshold", i, v)
    for i, v in enumerate(b):
        print("bonus", i, v)
    for oid in sorted(size):
        print("band", oid, size[oid])
    print("nowin", size[100])
    print("jackpotband", size[123])
    print("bonusrate", rate)
    for k in range(3):
        print("state", k, pi[k])
    for coins in range(1, 5):
        pay = sum(p[oid] * PAYS[oid][coins - 1] for oid in PAYS)
        bonus_pay = rate * sum(odds[i] * BONUS_COINS[i][coins - 1] for i in odds)
        rtp = (pay + bonus_pay) / coins
        print("rtp", coins, rtp, float(rtp))
    # With four coins the mega jackpot J adds jackpotshare * J / coin value per coin.
    print("jackpotshare", p[123] / 4)


if __name__ == "__main__":
    main()
