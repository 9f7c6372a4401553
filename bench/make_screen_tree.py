#!/usr/bin/env python3
"""make_screen_tree.py ROOT INSTRUMENTS RECORDS [SEED]: a host's data tree
for the screen's benchmark, ROOT/data/{sh,sz}/DAYSTAT/CODE.DAT, half the
codes in each market, each file of RECORDS trading days (Monday to Friday,
ending on the same day) with fields drawn from SEED."""
import os
import random
import sys


def trading_days(count, last=20000):
    days = []
    d = last
    while len(days) < count:
        if (d + 3) % 7 < 5:
            days.append(d)
        d -= 1
    return days[::-1]


def main():
    root, instruments, records = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    days = trading_days(records)
    low = bytes(d & 0xFF for d in days)
    high = bytes(d >> 8 for d in days)
    for market in ("sh", "sz"):
        os.makedirs(os.path.join(root, "data", market, "DAYSTAT"), exist_ok=True)
    for k in range(instruments):
        market, code = ("sh", "600%03d" % k) if k % 2 == 0 else ("sz", "000%03d" % k)
        if k >= 2000:
            code = ("60%04d" if market == "sh" else "30%04d") % k
        body = bytearray(rng.randbytes(6 + 28 * records))
        body[6::28] = low
        body[7::28] = high
        with open(os.path.join(root, "data", market, "DAYSTAT", code + ".DAT"), "wb") as f:
            f.write(body)


main()
