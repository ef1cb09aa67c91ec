#!/usr/bin/env python3
"""Clock use of Kelvane (xboard's first engine) per game of a match, from xboard's debug log and the PGN.

Usage: clock_use.py XBOARD.DEBUG GAMES.PGN M:SS INCREMENT-SECONDS
The time left at the end is xboard's clock as it sent it before Kelvane's last move, less that move's charge
(the time from the line that gave Kelvane its turn to its move) plus the increment; the clock Kelvane had is the
base time and one increment per move it made. The clock values xboard sent show how close the flag came."""
import re
import statistics
import sys

debug, pgn, tc, inc = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
minutes, _, seconds = tc.partition(':')
base = float(minutes) * 60 + float(seconds or 0)
results = re.findall(r'\[White "([^"]*)"\][\s\S]*?\[Result "([^"]*)"\]', open(pgn, errors='replace').read())
games, cur, turn = [], None, None
for line in open(debug, errors='replace'):
    f = re.match(r'(\d+) ([<>])first : (.*)', line.rstrip('\n'))
    if not f:
        continue
    t, d, msg = int(f.group(1)), f.group(2), f.group(3).strip()
    if d == '>' and msg == 'new':
        cur = {'charges': [], 'low': None, 'clock': None, 'last': None}
        games.append(cur)
        turn = None
    elif cur is None:
        continue
    elif d == '>' and msg.startswith('time '):
        v = int(msg.split()[1]) / 100.0
        cur['low'] = v if cur['low'] is None else min(cur['low'], v)
        cur['clock'] = v
    elif d == '>' and (msg == 'go' or re.fullmatch(r'(usermove )?[a-h][1-8][a-h][1-8][qrbn]?', msg)):
        turn = t
    elif d == '>' and (msg in ('force', 'quit') or msg.startswith('result')):
        turn = None
    elif d == '<' and msg.startswith('move ') and turn is not None:
        cur['charges'].append((t - turn) / 1000.0)
        cur['last'] = cur['clock']
        turn = None
games = [g for g in games if g['charges']]
rows = []
for i, g in enumerate(games):
    n = len(g['charges'])
    had = base + inc * n
    left = g['last'] - g['charges'][-1] + inc if g['last'] is not None else had - sum(g['charges'])
    used = had - left
    score = None
    if i < len(results):
        white, res = results[i]
        side = 0 if 'Kelvane' in white else 1
        score = 1 if res == ('1-0', '0-1')[side] else 0.5 if res == '1/2-1/2' else 0
    rows.append((used / had * 100, had - used, n, score, g['low'] or 0, max(g['charges'])))
    print('game %d: moves %d used %.1f%% left %.2fs lowest clock %.2fs longest move %.2fs score %s'
          % (i + 1, n, rows[-1][0], rows[-1][1], rows[-1][4], rows[-1][5], score))
if rows:
    points = [r[3] for r in rows if r[3] is not None]
    print('games %d score %.1f/%d median used %.1f%% (min %.1f max %.1f) median left %.2fs (min %.2f max %.2f) '
          'lowest clock %.2fs median moves %d'
          % (len(rows), sum(points), len(points), statistics.median(r[0] for r in rows), min(r[0] for r in rows),
             max(r[0] for r in rows), statistics.median(r[1] for r in rows), min(r[1] for r in rows),
             max(r[1] for r in rows), min(r[4] for r in rows), statistics.median(r[2] for r in rows)))
