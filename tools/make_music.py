#!/usr/bin/env python3
"""Writes the game's music, assets/Resources/Music/*.ogg: the menu theme, the day loop, the night
in three layers (a base, drums, bass: loops of one length that the game starts together and fades
by the night's danger), the dawn sting and the game-over phrase.

Everything is synthesised here from notes: additive plucks, pads, a soft lead, bells, a bass and a
drum kit, with a shared hall. Loops are rendered around a circle (a note's tail past the end rings
on at the start, and so does the hall), so each joins itself without a click. Output is the same
on every run: fixed seeds, no clock. Needs numpy (python3-numpy) and oggenc (vorbis-tools).

    python3 tools/make_music.py [--out DIR] [--wav DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 32000  # frames a second: the music's top end sits well under 16 kHz
QUALITY = "1"  # oggenc's quality: about 70 kbit/s at this rate in stereo


def midi(name):
    """'A4' -> 69; sharps as 'C#4', flats as 'Bb3'."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    pitch = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch, rest = pitch + 1, rest[1:]
    elif rest.startswith("b"):
        pitch, rest = pitch - 1, rest[1:]
    return 12 * (int(rest) + 1) + pitch


def hz(note):
    return 440.0 * 2 ** ((midi(note) - 69) / 12) if isinstance(note, str) else float(note)


class Track:
    """A stereo buffer that notes are placed in; a loop wraps what runs past its end."""

    def __init__(self, seconds, loop):
        self.n = int(round(seconds * RATE))
        self.loop = loop
        self.extra = 0 if loop else 4 * RATE
        self.buf = np.zeros((2, self.n + self.extra))

    def put(self, sound, at, pan=0.0, gain=1.0):
        start = int(round(at * RATE))
        left, right = np.cos((pan + 1) * np.pi / 4), np.sin((pan + 1) * np.pi / 4)
        stereo = sound.ndim == 2
        for ch, g in ((0, left), (1, right)):
            s = (sound[ch] if stereo else sound) * g * gain * np.sqrt(2)
            idx = np.arange(start, start + s.shape[-1])
            if self.loop:
                np.add.at(self.buf[ch], idx % self.n, s)
            else:
                keep = idx < self.buf.shape[1]
                self.buf[ch, idx[keep]] += s[keep]

    def hall(self, wet, seconds=1.8, seed=5):
        rng = np.random.default_rng(seed)
        t = np.arange(int(seconds * RATE)) / RATE
        out = np.empty_like(self.buf)
        length = self.buf.shape[1] if self.loop else self.buf.shape[1] + len(t)
        for ch in range(2):
            ir = rng.standard_normal(len(t)) * np.exp(-t / 0.42)
            ir = np.convolve(ir, np.ones(6) / 6, mode="same")  # darker tail
            ir[: int(0.012 * RATE)] = 0  # a short gap before the room answers
            ir /= np.sqrt(np.sum(ir ** 2))
            if self.loop:  # around the circle
                spectrum = np.fft.rfft(self.buf[ch]) * np.fft.rfft(ir, self.buf.shape[1])
                tail = np.fft.irfft(spectrum, self.buf.shape[1])
            else:
                spectrum = np.fft.rfft(self.buf[ch], length) * np.fft.rfft(ir, length)
                tail = np.fft.irfft(spectrum, length)[: self.buf.shape[1]]
            out[ch] = self.buf[ch] + wet * tail
        self.buf = out

    def audio(self):
        return self.buf if self.loop else self.buf[:, : self.n + self.extra]


def env(n, attack, release, hold=None):
    """A linear attack, a hold, and a cosine release over the last `release` seconds."""
    e = np.ones(n)
    a = max(1, int(attack * RATE))
    e[:a] = np.linspace(0, 1, a, endpoint=False)
    r = min(n, max(1, int(release * RATE)))
    e[n - r:] *= 0.5 * (1 + np.cos(np.linspace(0, np.pi, r)))
    return e


def pluck(note, seconds, bright=1.0):
    """A plucked string: harmonics that ring the shorter the higher they are."""
    f = hz(note)
    n = int((seconds + 0.6) * RATE)
    t = np.arange(n) / RATE
    s = np.zeros(n)
    for h in range(1, 9):
        if f * h > RATE / 2.2:
            break
        s += (bright ** (h - 1)) / h ** 1.3 * np.sin(2 * np.pi * f * h * t) * np.exp(-t * (1.6 + 1.4 * h))
    return s * env(n, 0.004, 0.05)


def pad(notes, seconds, attack=0.9, release=1.2, bright=4.0):
    """A slow, warm chord: detuned, softened saws spread across the field."""
    n = int((seconds + release) * RATE)
    t = np.arange(n) / RATE
    out = np.zeros((2, n))
    for i, note in enumerate(notes):
        f = hz(note)
        for d, side in ((-0.0035, 0), (0.0, None), (0.0035, 1)):
            s = np.zeros(n)
            for h in range(1, 12):
                if f * h > RATE / 3:
                    break
                s += np.exp(-h / bright) / h * np.sin(2 * np.pi * f * (1 + d) * h * t + i + h)
            if side is None:
                out += s * 0.5
            else:
                out[side] += s
    swell = 1 + 0.08 * np.sin(2 * np.pi * 0.23 * t)
    return out * env(n, attack, release) * swell / (len(notes) * 2)


def lead(note, seconds):
    """A soft, breathy lead with a late vibrato."""
    f = hz(note)
    n = int((seconds + 0.25) * RATE)
    t = np.arange(n) / RATE
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.2 * t) * np.clip((t - 0.25) / 0.3, 0, 1)
    phase = 2 * np.pi * np.cumsum(f * vib) / RATE
    s = np.sin(phase) + 0.22 * np.sin(2 * phase) + 0.07 * np.sin(3 * phase)
    return s * env(n, 0.06, 0.3)


def bell(note, seconds=2.5):
    """A struck bell: frequency modulation that dies away with the ring."""
    f = hz(note)
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    index = 2.2 * np.exp(-t / 0.35)
    s = np.sin(2 * np.pi * f * t + index * np.sin(2 * np.pi * 1.4 * f * t))
    return s * np.exp(-t / 0.9) * env(n, 0.002, 0.2)


def bass(note, seconds, drive=1.6):
    """A round, slightly driven bass."""
    f = hz(note)
    n = int((seconds + 0.06) * RATE)
    t = np.arange(n) / RATE
    s = sum(np.exp(-h / 2.2) / h * np.sin(2 * np.pi * f * h * t) for h in range(1, 7))
    s = np.tanh(drive * s) / np.tanh(drive)
    decay = 0.65 + 0.35 * np.exp(-t / 0.12)
    return s * decay * env(n, 0.006, 0.07)


def noise(rng, n):
    return rng.standard_normal(n)


def kick(rng):
    n = int(0.45 * RATE)
    t = np.arange(n) / RATE
    f = 44 + 80 * np.exp(-t / 0.035)
    s = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.22)
    click = noise(rng, n) * np.exp(-t / 0.003) * 0.25
    return (s + click) * env(n, 0.001, 0.05)


def snare(rng):
    n = int(0.35 * RATE)
    t = np.arange(n) / RATE
    body = np.sin(2 * np.pi * 185 * t) * np.exp(-t / 0.06) * 0.6
    rattle = np.diff(noise(rng, n + 1)) * np.exp(-t / 0.11) * 0.35
    return (body + rattle) * env(n, 0.001, 0.05)


def hat(rng, open_=False):
    n = int((0.3 if open_ else 0.08) * RATE)
    t = np.arange(n) / RATE
    s = np.diff(np.diff(noise(rng, n + 2))) * np.exp(-t / (0.12 if open_ else 0.018))
    return s * 0.12 * env(n, 0.0005, 0.02)


def tom(rng, pitch):
    n = int(0.5 * RATE)
    t = np.arange(n) / RATE
    f = pitch * (1 + 0.5 * np.exp(-t / 0.05))
    return np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.2) * env(n, 0.001, 0.05)


CHORDS = {
    "Am": ["A3", "C4", "E4"], "F": ["F3", "A3", "C4"], "C": ["C4", "E4", "G4"],
    "G": ["G3", "B3", "D4"], "Dm": ["D4", "F4", "A4"], "E": ["E3", "G#3", "B3"],
    "Em": ["E3", "G3", "B3"], "Gsus": ["G3", "C4", "D4"], "Bb": ["Bb3", "D4", "F4"],
    "Gm": ["G3", "Bb3", "D4"], "A": ["A3", "C#4", "E4"], "D": ["D4", "F#4", "A4"],
}


def down(note, octaves=1):
    return note[:-1] + str(int(note[-1]) - octaves)


def menu_theme():
    """A minor at 80 beats a minute, 16 bars: a pad, a rolling arpeggio, a bell theme."""
    beat = 60 / 80
    bars = ["Am", "F", "C", "G", "Am", "F", "Dm", "E"]
    tr = Track(len(bars) * 2 * 4 * beat, loop=True)
    for i, name in enumerate(bars):
        at = i * 8 * beat
        chord = CHORDS[name]
        tr.put(pad(chord, 8 * beat, attack=1.2, release=1.4), at, gain=0.55)
        tr.put(bass(down(chord[0], 1), 8 * beat - 0.1, drive=1.0), at, gain=0.28)
        arp = [chord[0], chord[1], chord[2], chord[1].replace(chord[1][-1], str(int(chord[1][-1]) + 1))]
        for k in range(16):
            tr.put(pluck(arp[k % 4], beat / 2, bright=0.7), at + k * beat / 2,
                   pan=-0.35 if k % 2 else 0.35, gain=0.22)
    theme = [("E5", 0, 3), ("D5", 3, 1), ("C5", 4, 2), ("B4", 6, 2),
             ("C5", 8, 3), ("E5", 11, 1), ("G5", 12, 2), ("D5", 14, 2),
             ("E5", 16, 3), ("C5", 19, 1), ("A4", 20, 4),
             ("F5", 24, 2), ("E5", 26, 1), ("D5", 27, 1), ("B4", 28, 4)]
    for half in (0, 32):
        for note, start, length in theme:
            if half and start >= 24:  # the second time the phrase turns home through D minor and E
                note = {"F5": "F5", "E5": "D5", "D5": "C5", "B4": "G#4"}[note]
            tr.put(bell(note, 2.2), (half + start) * beat, pan=0.1, gain=0.16)
            tr.put(lead(note, length * beat * 0.9), (half + start) * beat, pan=-0.1, gain=0.12)
    tr.hall(0.35)
    return tr


def day_loop():
    """C major at 100 beats a minute, 16 bars: plucked guitar, a soft lead, a light shaker."""
    beat = 60 / 100
    bars = ["C", "Am", "F", "G", "C", "Em", "F", "Gsus"]
    rng = np.random.default_rng(11)
    tr = Track(len(bars) * 2 * 4 * beat, loop=True)
    pattern = [0, 2, 1, 2, 0, 2, 1, 2]
    for i, name in enumerate(bars):
        at = i * 8 * beat
        chord = CHORDS[name]
        tr.put(pad(chord, 8 * beat, attack=1.5, release=1.5, bright=3), at, gain=0.3)
        tr.put(bass(down(chord[0], 1), 4 * beat - 0.15, drive=0.8), at, gain=0.3)
        tr.put(bass(down(chord[2] if name != "Gsus" else chord[0], 1), 4 * beat - 0.15, drive=0.8),
               at + 4 * beat, gain=0.26)
        for k in range(16):
            note = chord[pattern[k % 8]]
            if k % 8 == 6:
                note = note[:-1] + str(int(note[-1]) + 1)
            tr.put(pluck(note, beat / 2, bright=0.8), at + k * beat / 2,
                   pan=0.3 if k % 2 else -0.2, gain=0.26 if k % 4 == 0 else 0.18)
        for k in range(8):
            tr.put(hat(rng), at + (k + 0.5) * beat, pan=0.45, gain=0.6)
    melody = [("G4", 0, 2), ("E4", 2, 1), ("G4", 3, 1), ("A4", 4, 3), ("C5", 7, 1),
              ("C5", 8, 2), ("B4", 10, 1), ("A4", 11, 1), ("G4", 12, 4),
              ("E4", 16, 2), ("G4", 18, 2), ("B4", 20, 3), ("A4", 23, 1),
              ("A4", 24, 2), ("G4", 26, 1), ("F4", 27, 1), ("D4", 28, 4)]
    for half, lift in ((0, 0), (32, 1)):
        for note, start, length in melody:
            if lift and start >= 28:
                note = "G4"  # the second time it rests on the dominant, leading round to C
            tr.put(lead(note, length * beat * 0.92), (half + start) * beat, pan=-0.05, gain=0.2)
    tr.hall(0.25, seed=6)
    return tr


NIGHT_BEAT = 60 / 96
NIGHT_BARS = ["Dm", "Bb", "Gm", "A", "Dm", "Bb", "C", "A"]


def night_base():
    """D minor at 96 beats a minute, 16 bars: a dark pad, a restless ostinato, a distant bell."""
    beat = NIGHT_BEAT
    tr = Track(len(NIGHT_BARS) * 2 * 4 * beat, loop=True)
    for i, name in enumerate(NIGHT_BARS):
        at = i * 8 * beat
        chord = CHORDS[name] if name != "C" else ["C4", "E4", "G4"]
        tr.put(pad([down(n) for n in chord], 8 * beat, attack=1.0, release=1.2, bright=2.5), at,
               gain=0.5)
        root = chord[0]
        figure = [root, chord[2], chord[1], chord[2]]
        for k in range(16):
            tr.put(pluck(figure[k % 4], beat / 2, bright=0.55), at + k * beat / 2,
                   pan=0.4 if k % 2 else -0.4, gain=0.2 if k % 4 else 0.27)
    call = [("A4", 0), ("D5", 3), ("C5", 6), ("A4", 8), ("Bb4", 16), ("A4", 19), ("F4", 22),
            ("E4", 24), ("A4", 32), ("D5", 35), ("E5", 38), ("F5", 40), ("E5", 48), ("D5", 51),
            ("C#5", 56)]
    for note, start in call:
        tr.put(bell(note, 2.6), start * beat, pan=0.2, gain=0.14)
    tr.hall(0.4, seed=7)
    return tr


def night_drums():
    """The night's drums: kick, snare, hats, with a tom fill closing each half."""
    beat = NIGHT_BEAT
    rng = np.random.default_rng(23)
    tr = Track(len(NIGHT_BARS) * 2 * 4 * beat, loop=True)
    for bar in range(16):
        at = bar * 4 * beat
        kicks = [0, 1.5, 2] if bar % 2 else [0, 2, 2.75]
        for k in kicks:
            tr.put(kick(rng), at + k * beat, gain=0.9)
        if bar % 8 == 7:
            tr.put(snare(rng), at + 1 * beat, pan=0.05, gain=0.6)
            for j, (step, p) in enumerate(((2, 150), (2.5, 120), (3, 100), (3.5, 82))):
                tr.put(tom(rng, p), at + step * beat, pan=0.4 - 0.25 * j, gain=0.55)
        else:
            for s in (1, 3):
                tr.put(snare(rng), at + s * beat, pan=0.05, gain=0.6)
        for h in range(8):
            tr.put(hat(rng, open_=(h == 7 and bar % 2 == 1)), at + h * beat / 2, pan=-0.3,
                   gain=1.0 if h % 2 == 0 else 0.7)
    tr.hall(0.12, seed=8)
    return tr


def night_bass():
    """The night's bass: eighths on the roots, an octave leap at each bar's end."""
    beat = NIGHT_BEAT
    tr = Track(len(NIGHT_BARS) * 2 * 4 * beat, loop=True)
    for i, name in enumerate(NIGHT_BARS):
        root = down(CHORDS[name][0] if name != "C" else "C4", 2)
        fifth = down(CHORDS[name][2] if name != "C" else "G4", 2)
        for k in range(16):
            note = root if k % 8 not in (6, 7) else (fifth if k % 8 == 6 else root[:-1] + str(int(root[-1]) + 1))
            tr.put(bass(note, beat / 2 - 0.05, drive=2.2), i * 8 * beat + k * beat / 2,
                   gain=0.5 if k % 2 == 0 else 0.38)
    return tr


def dawn_sting():
    """Daybreak: D major rising in bells over a swelling chord, about four seconds."""
    tr = Track(4.0, loop=False)
    tr.put(pad(["D3", "A3", "D4", "F#4"], 2.6, attack=0.6, release=1.8, bright=4), 0, gain=0.8)
    for k, note in enumerate(["D5", "F#5", "A5", "D6"]):
        tr.put(bell(note, 3.0), 0.18 * k, pan=-0.3 + 0.2 * k, gain=0.22)
    tr.put(pluck("D4", 1.0), 0, gain=0.3)
    tr.put(lead("A5", 1.4), 0.72, gain=0.12)
    tr.hall(0.4, seed=9)
    return tr


def game_over():
    """The fall: a slow phrase down D minor to its root, over a low chord that dies away."""
    beat = 60 / 64
    tr = Track(7.5, loop=False)
    for at, chord in ((0, ["D3", "A3", "F4"]), (2 * beat, ["Bb2", "F3", "D4"]),
                      (4 * beat, ["A2", "E3", "C#4"]), (6 * beat, ["D3", "A3", "D4"])):
        tr.put(pad(chord, 2 * beat if at < 6 * beat else 2.2, attack=0.3, release=1.6, bright=2.5),
               at, gain=0.7)
        tr.put(bass(down(chord[0], 1), 2 * beat - 0.1, drive=1.0), at, gain=0.25)
    for note, start, length in (("A4", 0, 1), ("G4", 1, 1), ("F4", 2, 1.5), ("E4", 3.5, 0.5),
                                ("D4", 4, 1), ("C#4", 5, 1), ("D4", 6, 2.5)):
        tr.put(lead(note, length * beat * 0.95), start * beat, gain=0.26)
        tr.put(bell(down(note, -1), 1.6), start * beat, pan=0.25, gain=0.06)
    tr.hall(0.45, seed=10)
    return tr


def fade_tail(audio, seconds=0.8):
    """A one-shot ends in silence: a last fade, then nothing past where it has died away."""
    level = np.max(np.abs(audio), axis=0)
    alive = np.nonzero(level > 1e-4 * level.max())[0]
    end = min(audio.shape[1], alive[-1] + 1 if len(alive) else audio.shape[1])
    audio = audio[:, :end].copy()
    r = min(end, int(seconds * RATE))
    audio[:, end - r:] *= np.linspace(1, 0, r) ** 2
    return audio


def to_level(tracks, peak):
    """One gain for all `tracks` so that their sum peaks at `peak`."""
    total = sum(tracks)
    g = peak / np.max(np.abs(total))
    return [t * g for t in tracks]


def write_wav(path, audio):
    pcm = np.clip(np.round(audio.T * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def encode(wav_path, ogg_path, serial):
    subprocess.run(["oggenc", "-Q", "-q", QUALITY, "-s", str(serial), "--ignorelength",
                    "-o", ogg_path, wav_path], check=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(root, "assets", "Resources", "Music"))
    ap.add_argument("--wav", help="also keep the uncompressed WAV files in this folder")
    args = ap.parse_args()
    if not shutil.which("oggenc"):
        sys.exit("make_music.py: oggenc is missing (apt-get install vorbis-tools)")
    night = to_level([night_base().audio(), night_drums().audio(), night_bass().audio()], 0.72)
    pieces = {
        "MenuTheme": to_level([menu_theme().audio()], 0.6)[0],
        "DayLoop": to_level([day_loop().audio()], 0.55)[0],
        "NightBase": night[0],
        "NightDrums": night[1],
        "NightBass": night[2],
        "DawnSting": to_level([fade_tail(dawn_sting().audio())], 0.6)[0],
        "GameOver": to_level([fade_tail(game_over().audio())], 0.6)[0],
    }
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for serial, (name, audio) in enumerate(pieces.items(), start=1):
            wav_path = os.path.join(args.wav or tmp, name + ".wav")
            if args.wav:
                os.makedirs(args.wav, exist_ok=True)
            write_wav(wav_path, audio)
            out = os.path.join(args.out, name + ".ogg")
            encode(wav_path, out, serial)
            rms = 20 * np.log10(np.sqrt(np.mean(audio ** 2)))
            print(f"{name}: {audio.shape[1] / RATE:.2f} s, RMS {rms:.1f} dBFS, "
                  f"{os.path.getsize(out) // 1024} KB")


if __name__ == "__main__":
    main()
