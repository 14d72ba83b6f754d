#!/usr/bin/env python3
"""Prints the loudness of WAV files (16-bit PCM, as --audio-out writes them): RMS and peak in
dBFS over the whole file, and the loudest 400 ms RMS window.

    python3 tools/loudness.py FILE.wav [FILE.wav ...]
"""

import math
import struct
import sys
import wave


def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def loudness(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise SystemExit(f"{path}: {8 * w.getsampwidth()}-bit samples; 16-bit PCM is read")
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        data = w.readframes(frames)
    samples = struct.unpack(f"<{len(data) // 2}h", data)
    if not samples:
        return f"{path}: no samples"
    squares = sum(s * s for s in samples)
    peak = max(abs(s) for s in samples) / 32768
    rms = math.sqrt(squares / len(samples)) / 32768
    window = int(0.4 * rate) * channels
    loudest = 0.0
    for start in range(0, max(1, len(samples) - window), window // 2):
        part = samples[start:start + window]
        loudest = max(loudest, math.sqrt(sum(s * s for s in part) / len(part)) / 32768)
    return (f"{path}: {frames / rate:.1f} s, RMS {db(rms):.1f} dBFS, peak {db(peak):.1f} dBFS, "
            f"loudest 400 ms {db(loudest):.1f} dBFS")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    for p in sys.argv[1:]:
        print(loudness(p))
