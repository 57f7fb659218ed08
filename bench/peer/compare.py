"""The project's headless step against the Brian2 network of life_network.py, on one core.

usage: compare.py BENCH PEER_DIR CORE [PAIRS]
  BENCH     the project's life_network_bench (a Release build)
  PEER_DIR  where the peer programs are built (one folder per network and flag set)
  CORE      the processor core every run is pinned to
  PAIRS     rounds of runs (3); each round runs the project, the peer with Brian2's default
            flags and the peer with the project's flags, in turn, for both networks
Prints every round's model seconds per wall second and the medians of the project/peer ratios.
Both sides are timed on the wall clock: the project by its benchmark, the peer by its program's
report of its run loop, which life_network.py builds without Brian2's clock call at every step.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys

bench, peer_dir, core = sys.argv[1], sys.argv[2], sys.argv[3]
pairs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
here = os.path.dirname(os.path.abspath(__file__))
# The bench networks' spans of model time: 10 s all-to-all, 30 s "Слои".
networks = [('all', 1, 10, 'Все-со-всеми'), ('layers', 0, 30, 'Слои')]
flag_sets = ['default', 'strict']


def processor():
    fields = {}
    with open('/proc/cpuinfo') as f:
        for line in f:
            if ':' in line:
                key, value = (part.strip() for part in line.split(':', 1))
                fields.setdefault(key, value)
    return f"{fields.get('model name', '?')}, family {fields.get('cpu family', '?')} model {fields.get('model', '?')}"


def peer_program(layout, seconds, flags):
    directory = os.path.join(peer_dir, f'{layout}-{seconds}-{flags}')
    program = os.path.join(directory, 'main')
    script = os.path.join(here, 'life_network.py')
    # Built again, from an empty folder, whenever the network's description is newer than the
    # program: Brian2 leaves files of the old build that the new program must not read.
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(script):
        shutil.rmtree(directory, ignore_errors=True)
        args = ['/usr/bin/python3', script, layout, str(seconds), directory]
        if flags == 'strict':
            args.append('strict')
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return directory


def project_pace(all_to_all):
    # The benchmark's own counter, taken on wall time.
    out = subprocess.run(['taskset', '-c', core, bench, '--benchmark_format=json',
                          f'--benchmark_filter=neurons:25/sensors:25/all_to_all:{all_to_all}/'],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)['benchmarks'][0]['model_s_per_wall_s']


def peer_pace(directory, seconds):
    subprocess.run(['taskset', '-c', core, './main'], cwd=directory, check=True,
                   stdout=subprocess.DEVNULL)
    # The standalone program's own wall time of its run loop, without loading and saving its
    # arrays.
    with open(os.path.join(directory, 'results', 'last_run_info.txt')) as f:
        return seconds / float(f.read().split()[0])


programs = {(layout, flags): peer_program(layout, seconds, flags)
            for layout, _, seconds, _ in networks for flags in flag_sets}
print(f'processor: {processor()}; core {core}; 1-minute load {os.getloadavg()[0]:.1f}')
ratios = {(layout, flags): [] for layout, _, _, _ in networks for flags in flag_sets}
for round_ in range(1, pairs + 1):
    for layout, all_to_all, seconds, caption in networks:
        project = project_pace(all_to_all)
        peers = {flags: peer_pace(programs[(layout, flags)], seconds) for flags in flag_sets}
        for flags in flag_sets:
            ratios[(layout, flags)].append(project / peers[flags])
        print(f'round {round_}, 25 x 25 "{caption}": project {project:.2f}, peer {peers["default"]:.2f} '
              f'(its default flags), {peers["strict"]:.2f} (the project\'s flags) model s per wall s')
print(f'project/peer, medians of {pairs} rounds (1-minute load now {os.getloadavg()[0]:.1f}):')
for flags, label in (('default', "peer with Brian2's default flags (-O3 -ffast-math -march=native)"),
                     ('strict', "peer with the project's flags (-O3 -ffp-contract=off)")):
    cells = ', '.join(f'"{caption}" {statistics.median(ratios[(layout, flags)]):.2f}'
                      for layout, _, _, caption in networks)
    print(f'  {label}: {cells}')
