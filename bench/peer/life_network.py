"""A Brian2 network doing the per-step work of the project's 25 x 25 bench networks.

Written from the models' equations and the bench networks' counts (bench/LifeNetworkBench.cpp,
517 components in "Слои", 3,277 in "Все-со-всеми"): 25 sensors at 20 Hz, 25 life neurons, each
with its low-threshold zone and energy controller, one membrane fed by its sensor and one more
for every linked neighbour (24 pairs of neighbours in the "Слои" chain, 300 pairs all-to-all).
A membrane holds a positive channel with a Hebbian synapse (the source's pulses, its own
neuron's pulse, its controller's motivation) and a negative channel whose synapse reads no
pulses and only decays. The network sums its neurons' feeling, wear-out, energy, frequency and
the live count, and shares the energy out. Every update is the project's explicit step at
dt = 0.1 ms, in Brian2's default 64-bit floats where the project computes in 32-bit ones: with
32-bit state Brian2's program took 1.7 times as long (1.43-1.50 s against 0.84-1.08 s for 10 model
seconds of the all-to-all network, one core).

Its run loop is timed without the clock call that Brian2 makes at every step (see
time_the_run_alone), on the wall clock, as the project's benchmark is.

It is a yardstick of speed, not of results: within a step Brian2 updates each group from the
values of the step before where the project steps its parts in order, a zone's frequency is an
exponentially decaying count of its onsets, not the mean of its onset times, and the ensemble
search that the bench networks run once a model second is left out.

usage: life_network.py LAYOUT SECONDS DIR [strict]
  LAYOUT  layers | all
  DIR     where Brian2 writes and builds the standalone program (DIR/main)
  strict  build with the project's own floating-point flags (-O3 -ffp-contract=off, no
          -ffast-math, no -march=native) in place of Brian2's defaults
Builds the program without running it.
"""
import os
import sys
import warnings

warnings.filterwarnings("ignore")
layout, seconds, directory = sys.argv[1], float(sys.argv[2]), sys.argv[3]
strict = len(sys.argv) > 4 and sys.argv[4] == 'strict'
if layout not in ('layers', 'all'):
    sys.exit('LAYOUT is layers or all')

from brian2.codegen.cpp_prefs import get_compiler_and_args
from brian2 import (BrianLogger, NeuronGroup, Synapses, Network, defaultclock, device, ms, prefs,
                    second, set_device)

BrianLogger.log_level_error()

set_device('cpp_standalone', directory=directory, build_on_run=False)
prefs.devices.cpp_standalone.extra_make_args_unix = ['-j4']
if strict:
    prefs.codegen.cpp.extra_compile_args_gcc = ['-w', '-O3', '-ffp-contract=off', '-std=c++11']
defaultclock.dt = 0.1 * ms

N = 25
TS = 10000.0  # steps per model second

# Sensors: pulses of 10 steps, pauses of 500 (trunc(TS / 20 Hz)).
sensors = NeuronGroup(N, '''
    cnt : 1
    out : 1
    ''', name='sensors')
sensors.cnt = 10
sensors.run_regularly('''
    p = int(cnt > 0)
    cnt = cnt - p + (1 - p)
    ends = p * int(cnt <= 0)
    starts = (1 - p) * int(cnt >= 0)
    cnt = cnt + ends * (-500 - cnt) + starts * (10 - cnt)
    out = out * (1 - ends) * (1 - starts) + starts
    ''', when='start', order=0)

# A neuron: its zone (potential, lag, pulse, frequency), its energy controller and the summary
# sums of its positive Hebbian synapses.
neurons = NeuronGroup(N, '''
    zin_s : 1
    zin_l : 1
    nin : 1
    V : 1
    pp : 1
    pulse : 1
    flag : 1
    freq : 1
    th : 1
    E : 1
    W : 1
    Feel : 1
    EsumOld : 1
    dEdt : 1
    Ey : 1
    Ee : 1
    Eh : 1
    ThF : 1
    ThW : 1
    ThL : 1
    mpos : 1
    mneg : 1
    Qsum : 1
    income : 1
    alive : 1
    sG_s : 1
    sGd_s : 1
    sGs_s : 1
    sG_l : 1
    sGd_l : 1
    sGs_l : 1
    oG : 1
    oGd : 1
    oGs : 1
    ''', name='neurons')
neurons.E = 0.9
neurons.EsumOld = 0.9
neurons.W = 0.1
neurons.ThF = 1
neurons.ThW = 1
neurons.ThL = 0.003
neurons.th = 0.001
neurons.alive = 1

zone_code = '''
    V = (zin_s + zin_l) / (0.5 * nin)
    pp = pp + (V - pp) / (TS * 0.005)
    up = int(pp > th)
    down = int(pp <= 0)
    onset = up * (1 - flag)
    keep = (1 - up) * (1 - down)
    pulse = up + keep * pulse
    flag = up + keep * flag
    freq = freq + onset - freq / TS
    '''
controller_code = '''
    Usum = pulse
    E = E + income / TS
    W = W + 0.5 / TS
    W = W - W * (1 / (1 + exp(-0.6931472 * abs(Usum))) - 0.5) * 1000 / TS
    Ey = 0.1 * abs(Usum) / TS
    Ee = 0.1 * exp(E * 0.6931472 / 0.3) / TS
    Eh = 0.1 * (exp(W * 0.6931472 / 2) + 1) / TS
    E = E - (Ey + Ee + Eh)
    dEdt = (E - EsumOld) * TS
    EsumOld = E
    hi = int(dEdt > 100)
    lo = int(dEdt < -100)
    Feel = E - 0.1 + (1 - hi) * (1 - lo) * 0.1 * (1 / (exp(-2.3025851 * clip(dEdt, -100, 100)) + 1) - 0.5) + hi * 0.05
    ThF = 10 / (exp(-5 * (Qsum - 3)) + 1)
    above = int(W >= 2)
    young = (1 - above) * int(W < 0.05)
    ThW = above * (1 - exp(0.2 * (W - 2))) + young * 1e10 + (1 - above) * (1 - young) * (exp(0.1 / clip(W, 0.05, 2)) - exp(0.05))
    ThL = 0.001 * (ThW + ThF + 1)
    mpos = clip(W - 2, 0, 1e30)
    mneg = clip(0.5 - E, 0, 1e30)
    th = ThL
    alive = alive * int(E >= 0)
    oG = sG_s + sG_l
    oGd = sGd_s + sGd_l
    oGs = sGs_s + sGs_l
    '''
neurons.run_regularly(zone_code.replace('TS', repr(TS)), when='start', order=1)
neurons.run_regularly(controller_code.replace('TS', repr(TS)), when='end', order=0)

# A membrane, its two channels and their synapses; SRC is what its Hebbian synapse reads, MOT
# its motivation, SUF the suffix of the neuron's sums it adds to.
membrane_eqs = '''
    F : 1
    Pp : 1
    gp : 1
    Win : 1
    Wout : 1
    Gd : 1
    Gs : 1
    G : 1
    Pn : 1
    gn : 1
    yp : 1
    yn : 1
    zin_SUF_post = yp + yn : 1 (summed)
    sG_SUF_post = G : 1 (summed)
    sGd_SUF_post = 10 * Gd : 1 (summed)
    sGs_SUF_post = 10 * Gs : 1 (summed)
    '''
membrane_code = '''
    x = SRC
    F = 2 * pulse_post
    a = int(x > 0)
    Pp = Pp + a * (x - Pp) / 10 - (1 - a) * Pp / 100
    gp = clip(Pp * (1 - Pp) * 4e-8, 0, 1e30)
    Win = Win + (100 * x - 10 * Win) / TS
    Wout = Wout + (100 * pulse_post - 10 * Wout) / TS
    Gd = Gd + (Win * Wout - 10 * Gd) / TS
    Gs = Gs + (MOT * Gd - 0.001 * Gs) / TS
    G = 10 * Gd + 10 * Gs
    gp = G * gp
    Pn = Pn - Pn / 100
    gn = clip(Pn * (1 - Pn) * 4e-8, 0, 1e30)
    R = 1e7 + 9e7 * int(F != 0)
    yp = yp + (-1 - F - yp * (gp * R + 1)) / (TS * 1e-9 / (1 / R + gp))
    yn = yn + (1 - F - yn * (gn * R + 1)) / (TS * 1e-9 / (1 / R + gn))
    '''


def membranes(source, src, mot, suffix, name):
    s = Synapses(source, neurons, membrane_eqs.replace('SUF', suffix), name=name)
    code = membrane_code.replace('SRC', src).replace('MOT', mot).replace('TS', repr(TS))
    return s, code


# The first membrane of every neuron reads its sensor (its synapse learns with motivation 1);
# each link gives both neurons a membrane reading the other's pulse.
sensor_membranes, sensor_code = membranes(sensors, 'out_pre', '1', 's', 'sensor_membranes')
sensor_membranes.connect(j='i')
if layout == 'all':
    pairs = [(i, j) for i in range(N) for j in range(N) if i != j]
else:
    pairs = [(i, i + 1) for i in range(N - 1)] + [(i + 1, i) for i in range(N - 1)]
link_membranes, link_code = membranes(neurons, 'pulse_pre', 'mpos_post', 'l', 'link_membranes')
link_membranes.connect(i=[p[0] for p in pairs], j=[p[1] for p in pairs])
sensor_membranes.run_regularly(sensor_code, when='start', order=2)
link_membranes.run_regularly(link_code, when='start', order=3)
degree = [0] * N
for _, j in pairs:
    degree[j] += 1
neurons.nin = [2.0 * (1 + d) for d in degree]

# The network: its sums over the live neurons, read back by every controller the next step.
net = NeuronGroup(1, '''
    SF : 1
    SW : 1
    SE : 1
    SFr : 1
    SL : 1
    ''', name='net')
sums = Synapses(neurons, net, '''
    SF_post = Feel_pre * alive_pre : 1 (summed)
    SW_post = W_pre * alive_pre : 1 (summed)
    SE_post = E_pre * alive_pre : 1 (summed)
    SFr_post = freq_pre * alive_pre : 1 (summed)
    SL_post = alive_pre : 1 (summed)
    ''', name='sums')
sums.connect()
share = Synapses(net, neurons, name='share')
share.connect()
share.run_regularly('''
    income_post = 25.0 / clip(SL_pre, 1, 1e30)
    Qsum_post = SF_pre
    ''', when='end', order=1)

Network(sensors, neurons, sensor_membranes, link_membranes, net, sums, share).run(seconds * second)
device.build(directory=directory, compile=False, run=False)


def time_the_run_alone(path):
    """Brian2's run loop reads the process's clock at the end of every step (std::clock, a
    system call), which no setting removes; the project's step reads no clock. The loop's
    clock call goes, and the run is timed on the wall clock from before the loop to after it,
    as the project's benchmark times its steps."""
    with open(path) as f:
        code = f.read()
    in_loop = ('        current = std::clock();\n'
               '        elapsed_realtime = (double)(current - start)/(1 * CLOCKS_PER_SEC);\n')
    replacements = [
        ('#include <ctime>\n', '#include <ctime>\n#include <chrono>\n'),
        ('    start = std::clock();\n',
         '    start = std::clock();\n'
         '    const auto wall_start = std::chrono::steady_clock::now();\n'),
        (in_loop, ''),
        ('    if(!did_break_early) t = t_end;\n',
         '    elapsed_realtime = std::chrono::duration<double>(\n'
         '        std::chrono::steady_clock::now() - wall_start).count();\n'
         '    if(!did_break_early) t = t_end;\n'),
    ]
    for old, new in replacements:
        if code.count(old) != 1:
            sys.exit(f'{path}: Brian2 wrote a run loop this script does not know ({old.strip()!r})')
        code = code.replace(old, new)
    with open(path, 'w') as f:
        f.write(code)


time_the_run_alone(os.path.join(directory, 'network.cpp'))
device.compile_source(directory, get_compiler_and_args()[0], False, False)
print(f'{layout}: {N} neurons, {N + len(pairs)} membranes, built in {directory}')
