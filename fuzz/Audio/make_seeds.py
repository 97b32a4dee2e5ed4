#!/usr/bin/env python3
"""Writes the Audio fuzz targets' seeds: small WAV files of each sample format (plain and
extensible), an Ogg Vorbis and an MPEG file made by oggenc and lame, each behind the selector byte
of AudioKitDecode, and stored AudioClips holding them for AudioClipRead. Run from the repository
root; oggenc, lame and sox are the test packages."""

import math
import struct
import subprocess
import tempfile
from pathlib import Path

CORPUS = Path("fuzz/Audio/corpus")


def wav(samples, channels=1, rate=22050, bits=16, fmt=1, extensible=False):
    frames = b""
    for s in samples:
        if fmt == 3:
            frames += struct.pack("<f", s)
        elif bits == 8:
            frames += struct.pack("<B", int(round(s * 127)) + 128)
        else:
            q = int(round(s * (2 ** (bits - 1) - 1)))
            frames += q.to_bytes(bits // 8, "little", signed=True)
    block = channels * bits // 8
    if extensible:
        tail = bytes([0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
        fmt_chunk = struct.pack("<HHIIHHHHIH", 0xFFFE, channels, rate, rate * block, block, bits, 22, bits, 4, fmt) + tail
    else:
        fmt_chunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk + b"data" + struct.pack("<I", len(frames)) + frames
    return b"RIFF" + struct.pack("<I", len(body)) + body


def clip(audio, load_mode=0, kind=0):
    name = b"seed"
    out = struct.pack("<i", len(name)) + name + b"\0" * (-len(name) % 4)
    out += struct.pack("<iiBBxxi", 0, kind, 1, 0, load_mode)
    out += struct.pack("<i", len(audio)) + audio + b"\0" * (-len(audio) % 4)
    return out


def encoded(tool_args, suffix):
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "source.wav"
        source.write_bytes(wav([0.4 * math.sin(i / 7.0) for i in range(4000)]))
        target = Path(folder) / ("out" + suffix)
        subprocess.run(tool_args(str(source), str(target)), check=True, capture_output=True)
        return target.read_bytes()


def main():
    sine = [0.5 * math.sin(i / 5.0) for i in range(300)]
    files = {
        "wav16": wav(sine),
        "wav8": wav(sine, bits=8),
        "wav24": wav(sine, channels=2, bits=24),
        "wavfloat": wav(sine, fmt=3, bits=32),
        "extensible": wav(sine, extensible=True),
        "ogg": encoded(lambda s, t: ["oggenc", "-Q", "-o", t, s], ".ogg"),
        "mp3": encoded(lambda s, t: ["lame", "--quiet", s, t], ".mp3"),
    }
    for target in ("AudioKitDecode", "AudioClipRead"):
        (CORPUS / target).mkdir(parents=True, exist_ok=True)
    for index, (name, data) in enumerate(files.items()):
        (CORPUS / "AudioKitDecode" / name).write_bytes(bytes([index * 8 % 32]) + data)
        (CORPUS / "AudioClipRead" / name).write_bytes(clip(data, load_mode=index % 3))


main()
