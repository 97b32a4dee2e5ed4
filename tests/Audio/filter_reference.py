#!/usr/bin/python3
"""The audio kit's built-in filters computed from the difference equations written beside their
types in Platform/AudioKit/AudioKit.h, against the kit's render: exits 0 when every sample agrees
within the tolerance. Usage: filter_reference.py KIND RATE CHANNELS INPUT.raw OUTPUT.raw PARAM...
(raw interleaved float32; the parameters in the unit's index order)."""
import math
import sys

import numpy as np


def biquad(x, fs, cutoff, q, high):
    fc = min(cutoff, 0.49 * fs)
    w = 2 * math.pi * fc / fs
    c, alpha = math.cos(w), math.sin(w) / (2 * q)
    b0 = (1 + c) / 2 if high else (1 - c) / 2
    b1 = -(1 + c) if high else 1 - c
    b2, a0, a1, a2 = b0, 1 + alpha, -2 * c, 1 - alpha
    y = np.zeros_like(x)
    for ch in range(x.shape[1]):
        x1 = x2 = y1 = y2 = 0.0
        for n in range(x.shape[0]):
            v = float(x[n, ch])
            out = (b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0
            x2, x1, y2, y1 = x1, v, y1, out
            y[n, ch] = out
    return y


def echo(x, fs, delay, decay, _channels, dry, wet):
    d = max(1, int(math.floor(delay * fs / 1000 + 0.5)))
    line = np.zeros((x.shape[0] + d, x.shape[1]))
    y = np.zeros_like(x)
    for n in range(x.shape[0]):
        delayed = line[n]
        y[n] = dry * x[n] + wet * delayed
        line[n + d] = x[n] + decay * delayed
    return y


def distortion(x, level):
    level = min(level, 0.999)
    k = 2 * level / (1 - level)
    return (1 + k) * x / (1 + k * np.abs(x))


def chorus(x, fs, dry, wet1, wet2, wet3, delay, rate, depth, _feedback):
    big_d = delay * fs / 1000
    n = np.arange(x.shape[0], dtype=np.float64)
    y = dry * x.astype(np.float64)
    for t, wet in enumerate((wet1, wet2, wet3)):
        back = big_d * (1 + depth * np.sin(2 * math.pi * (rate * n / fs + t / 3.0)))
        whole = np.floor(back)
        fraction = back - whole

        def at(age):
            index = n - age
            valid = index >= 0
            values = np.zeros_like(x, dtype=np.float64)
            values[valid] = x[index[valid].astype(np.int64)]
            return values

        tap = at(whole) * (1 - fraction)[:, None] + at(whole + 1) * fraction[:, None]
        y += wet * tap
    return y


def main():
    kind, fs, channels = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    x = np.fromfile(sys.argv[4], dtype=np.float32).reshape(-1, channels).astype(np.float64)
    got = np.fromfile(sys.argv[5], dtype=np.float32).reshape(-1, channels).astype(np.float64)
    params = [float(np.float32(p)) for p in sys.argv[6:]]
    if kind == "lowpass":
        want = biquad(x, fs, params[0], params[1], False)
    elif kind == "highpass":
        want = biquad(x, fs, params[0], params[1], True)
    elif kind == "echo":
        want = echo(x, fs, *params)
    elif kind == "distortion":
        want = distortion(x, params[0])
    elif kind == "chorus":
        want = chorus(x, fs, *params)
    else:
        sys.exit("unknown filter " + kind)
    error = float(np.max(np.abs(want - got)))
    print(f"{kind}: largest difference {error:.3g} over {x.shape[0]} frames")
    sys.exit(0 if error <= 1e-5 else 1)


main()
