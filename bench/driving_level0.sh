#!/usr/bin/env bash
# Times driving level 0 from the spawn point to the results screen as a whole
# headless `game run` process (start-up, the GamePlay load, every frame,
# exit), and prints how many times faster than real time it ran. The
# baseline in the same run is the same process on a one-frame scenario (what
# start-up and exit alone cost).
# Usage: bench/driving_level0.sh [GAME] [RUNS]   (default build/game, 15)
# Pin it like the other benchmarks: taskset -c N bench/driving_level0.sh
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/game}
runs=${2:-15}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The level's own scenario, and its frame count printed at the end (60
# frames per second of real time in the headless loop).
{ cat tests/scenarios/driving_level0_drive.scn; echo "print time.frame"; } >"$tmp/level.scn"
echo "frames 1" >"$tmp/empty.scn"
frames=$("$game" run "$tmp/level.scn" | sed -n 's/^time.frame = //p')
[ -n "$frames" ] || { echo "the level's scenario failed" >&2; exit 1; }
python3 - "$game" "$tmp" "$frames" "$runs" <<'EOF'
import subprocess, sys, time
game, tmp, frames, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
import os
def wall(scn):
    # Wall time, and the process's own CPU time (user + system), which a
    # loaded machine disturbs less.
    out, cpu = [], []
    for _ in range(runs):
        t = time.perf_counter()
        p = subprocess.Popen([game, "run", scn], stdout=subprocess.DEVNULL)
        _, status, ru = os.wait4(p.pid, 0)
        out.append(time.perf_counter() - t)
        cpu.append(ru.ru_utime + ru.ru_stime)
        if status != 0:
            sys.exit("game run %s failed" % scn)
    out.sort()
    cpu.sort()
    wall.cpu = cpu[0]
    return out[0], out[len(out) // 2]
game_s = frames / 60.0
lvl_min, lvl_med = wall(tmp + "/level.scn")
lvl_cpu = wall.cpu
emp_min, emp_med = wall(tmp + "/empty.scn")
emp_cpu = wall.cpu
print("level 0: %d frames = %.2f s of real time" % (frames, game_s))
print("whole process: best %.1f ms, median %.1f ms -> %.0fx / %.0fx real time" %
      (lvl_min * 1e3, lvl_med * 1e3, game_s / lvl_min, game_s / lvl_med))
print("start-up and exit alone (one frame): best %.1f ms, median %.1f ms" % (emp_min * 1e3, emp_med * 1e3))
print("without start-up: %.0fx real time (best)" % (game_s / max(lvl_min - emp_min, 1e-9)))
print("CPU time (best): whole %.1f ms -> %.0fx; start-up %.1f ms; without it %.0fx" %
      (lvl_cpu * 1e3, game_s / lvl_cpu, emp_cpu * 1e3, game_s / max(lvl_cpu - emp_cpu, 1e-9)))
EOF
