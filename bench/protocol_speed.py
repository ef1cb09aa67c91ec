#!/usr/bin/env python3
"""Protocol benchmark: the same fixed-depth searches through the xboard protocol and through the UCI mode.

Each position is set up in a new game and searched to the depth in both modes, the modes taking turns
for each round; prints per mode the wall time from the search command to the move, the nodes (from the
UCI mode's final info lines) and the nodes per second, and checks that the last thinking line of each
search has the same node count and line in both modes (the same search).
Usage: bench/protocol_speed.py [kelvane binary] [depth] [rounds]
"""
import os
import subprocess
import sys
import tempfile
import time

POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "2rq1rk1/R2n1ppp/4p3/2pb4/5B2/6P1/1Q2PPBP/3R2K1 w - - 0 21",
    "3r4/pkp2Ppp/1pb5/3N4/2P1R3/1P6/P2b1PPP/6K1 w - - 0 25",
    "2kr1b2/pp1qp1r1/3p4/P1p1p1NQ/4P3/2Nn4/1P3PPP/1R3RK1 b - - 0 20",
    "2krr3/pbp3pp/2pb4/4q3/4N3/2P5/PP1PQ1PP/R1B1K2R w KQ - 0 21",
    "r2q1bk1/pbpp1p1p/1p3p1B/8/6Q1/5N2/PPPN1PPP/4R1K1 b - - 0 24",
    "r1b2rk1/pp3ppp/2n1p3/6q1/2pPp3/1Q2P2P/PP1N1PP1/2KR1B1R w - - 0 27",
    "r1bq1rk1/1pp1bppp/1n2p3/3p4/3N4/1QPP1BP1/P2NP2P/2KR3R b - - 0 30",
    "r3k2r/ppq2ppp/2p1b3/3pP3/1Q6/2P1P3/P3P1PP/2KR1B1R w kq - 0 39",
    "r1q1r1k1/1p4p1/8/p2p3p/4P3/2P1P2P/PQ2R1P1/2KR4 b - - 0 42",
]


class Engine:
    def __init__(self, binary, workdir):
        self.p = subprocess.Popen([binary], cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)

    def send(self, text):
        self.p.stdin.write(text)
        self.p.stdin.flush()

    def until(self, pred):
        lines = []
        for line in self.p.stdout:
            line = line.rstrip("\n")
            lines.append(line)
            if pred(line):
                return lines
        raise RuntimeError("engine output ended")

    def close(self):
        self.send("quit\n")
        self.p.wait(timeout=30)


def thinking(line):
    """(nodes, moves) of an xboard thinking line, or None."""
    w = line.split()
    if not line.startswith(" ") or len(w) < 4:
        return None
    return int(w[3]), [m for m in w[4:] if len(m) >= 4 and m[0] in "abcdefgh"]


def info(line):
    """(nodes, moves) of a UCI info line with a line, or None."""
    w = line.split()
    if len(w) < 12 or w[:2] != ["info", "depth"] or "nodes" not in w or "pv" not in w:
        return None
    return int(w[w.index("nodes") + 1]), w[w.index("pv") + 1:]


def run_xboard(binary, workdir, depth):
    e = Engine(binary, workdir)
    e.until(lambda l: l == "feature done=1")
    e.send("xboard\nnopost\nforce\n")
    total, lasts = 0.0, []
    for fen in POSITIONS:
        e.send("new\nforce\nsetboard %s\nsd %d\ntime 100000000\npost\n" % (fen, depth))
        start = time.monotonic()
        e.send("go\n")
        lines = e.until(lambda l: l.startswith("move "))
        total += time.monotonic() - start
        thinks = [t for t in map(thinking, lines) if t]
        lasts.append(thinks[-1] if thinks else None)
    e.close()
    return total, lasts, None


def run_uci(binary, workdir, depth):
    e = Engine(binary, workdir)
    e.send("uci\n")
    e.until(lambda l: l == "uciok")
    total, lasts, nodes = 0.0, [], 0
    for fen in POSITIONS:
        e.send("ucinewgame\nposition fen %s\nisready\n" % fen)
        e.until(lambda l: l == "readyok")
        start = time.monotonic()
        e.send("go depth %d\n" % depth)
        lines = e.until(lambda l: l.startswith("bestmove"))
        total += time.monotonic() - start
        infos = [i for i in map(info, lines[:-1]) if i]
        nodes += infos[-1][0]
        # The line before the final one is the last thinking line.
        lasts.append(infos[-2] if len(infos) >= 2 else None)
    e.close()
    return total, lasts, nodes


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    binary = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, "build/release/kelvane")
    depth = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as workdir:
        times = {"xboard": [], "uci": []}
        nodes = 0
        for _ in range(rounds):
            tx, lx, _ = run_xboard(binary, workdir, depth)
            tu, lu, nodes = run_uci(binary, workdir, depth)
            if lx != lu:
                print("different searches: the last thinking lines differ")
                for a, b in zip(lx, lu):
                    if a != b:
                        print("  xboard", a, "\n  uci   ", b)
                return 1
            times["xboard"].append(tx)
            times["uci"].append(tu)
    print("positions %d depth %d rounds %d: the same thinking lines in both modes" % (len(POSITIONS), depth, rounds))
    print("nodes per round %d" % nodes)
    for mode in ("xboard", "uci"):
        t = sorted(times[mode])
        med = t[len(t) // 2]
        print("%-6s wall s min %.3f median %.3f max %.3f, %d nodes/s at the median" % (mode, t[0], med, t[-1], nodes / med))
    return 0


if __name__ == "__main__":
    sys.exit(main())
