#!/usr/bin/env python3
"""Writes the seed corpus of the font fuzzing target (fuzz/corpus/font/).

The shipped typeface is 760 KB, too large for the fuzzer to turn over quickly, so the seeds are
small fonts cut from it: a few dozen of its glyphs (the letters of some interface text, and two
accented letters drawn from parts), renumbered, with the tables the game reads. One maps its
characters by segments (cmap format 4) and kerns by the old kern table; the other maps them by
groups (format 12) and kerns by GPOS pair adjustments. Two cut-short copies join them.

    tools/make_font_seeds.py [FONT] [OUT_DIR]
"""

import os
import struct
import sys

TEXT = "Nightfall Outpost Wave 0123456789 $%: AVTo" + "\u00c5\u00e9"


def tables_of(font):
    count = struct.unpack(">H", font[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i : 28 + 16 * i])
        out[tag.decode("latin-1")] = font[offset : offset + length]
    return out


def glyph_of(cmap, codepoint):
    """The glyph of a codepoint through the font's format 4 subtable."""
    for r in range(struct.unpack(">H", cmap[2:4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * r : 12 + 8 * r])
        if platform == 3 and encoding == 1 and struct.unpack(">H", cmap[offset : offset + 2])[0] == 4:
            break
    else:
        raise SystemExit("the font has no Windows Unicode subtable of format 4")
    sub = cmap[offset:]
    segments = struct.unpack(">H", sub[6:8])[0] // 2
    ends = struct.unpack(">%dH" % segments, sub[14 : 14 + 2 * segments])
    base = 16 + 2 * segments
    starts = struct.unpack(">%dH" % segments, sub[base : base + 2 * segments])
    deltas = struct.unpack(">%dh" % segments, sub[base + 2 * segments : base + 4 * segments])
    offsets_at = base + 4 * segments
    for i in range(segments):
        if starts[i] <= codepoint <= ends[i]:
            ro = struct.unpack(">H", sub[offsets_at + 2 * i : offsets_at + 2 * i + 2])[0]
            if ro == 0:
                return (codepoint + deltas[i]) & 0xFFFF
            at = offsets_at + 2 * i + ro + 2 * (codepoint - starts[i])
            g = struct.unpack(">H", sub[at : at + 2])[0]
            return (g + deltas[i]) & 0xFFFF if g else 0
    return 0


def glyph_bytes(t, g):
    loca, glyf = t["loca"], t["glyf"]
    a, b = struct.unpack(">II", loca[4 * g : 4 * g + 8])
    return glyf[a:b]


def components(data):
    """(offset of the glyph index, index) of each part of a glyph made of others."""
    out, p = [], 10
    while True:
        flags, index = struct.unpack(">HH", data[p : p + 4])
        out.append((p + 2, index))
        p += 4 + (4 if flags & 1 else 2)
        p += 2 if flags & 8 else 4 if flags & 64 else 8 if flags & 128 else 0
        if not flags & 32:
            return out


def kern_pairs(t):
    kern = t["kern"]
    n = struct.unpack(">H", kern[10:12])[0]
    return {(l, r): v for l, r, v in (struct.unpack(">HHh", kern[18 + 6 * i : 24 + 6 * i]) for i in range(n))}


def cmap_format4(mapping):
    codes = sorted(mapping) + [0xFFFF]
    seg = len(codes)
    power = 1 << (seg.bit_length() - 1)
    body = struct.pack(">%dH" % seg, *codes) + b"\0\0" + struct.pack(">%dH" % seg, *codes)
    body += struct.pack(">%dh" % seg, *[((mapping.get(c, 0) - c + 0x8000) & 0xFFFF) - 0x8000 for c in codes])
    body += b"\0\0" * seg
    head = struct.pack(">7H", 4, 14 + len(body), 0, 2 * seg, 2 * power, power.bit_length() - 1, 2 * seg - 2 * power)
    return head + body


def cmap_format12(mapping):
    groups = b"".join(struct.pack(">III", c, c, mapping[c]) for c in sorted(mapping))
    return struct.pack(">HHIII", 12, 0, 16 + len(groups), 0, len(mapping)) + groups


def kern_table(pairs):
    n = len(pairs)
    power = 1 << (max(n, 1).bit_length() - 1)
    body = b"".join(struct.pack(">HHh", l, r, v) for (l, r), v in sorted(pairs.items()))
    sub = struct.pack(">HHHHHHH", 0, 14 + len(body), 1, n, 6 * power, power.bit_length() - 1, 6 * (n - power))
    return struct.pack(">HH", 0, 1) + sub + body


def gpos_table(pairs):
    firsts = sorted({l for l, _ in pairs})
    coverage = struct.pack(">HH", 1, len(firsts)) + struct.pack(">%dH" % len(firsts), *firsts)
    sets = [b"".join(struct.pack(">Hh", r, v) for (l, r), v in sorted(pairs.items()) if l == f) for f in firsts]
    sets = [struct.pack(">H", len(s) // 4) + s for s in sets]
    head_size = 10 + 2 * len(firsts)
    offsets, at = [], head_size + len(coverage)
    for s in sets:
        offsets.append(at)
        at += len(s)
    pair = struct.pack(">HHHHH", 1, head_size, 4, 0, len(firsts)) + struct.pack(">%dH" % len(firsts), *offsets)
    pair += coverage + b"".join(sets)
    lookup = struct.pack(">HHHH", 2, 0, 1, 8) + pair
    lookup_list = struct.pack(">HH", 1, 4) + lookup
    return struct.pack(">HHHHH", 1, 0, 0, 0, 10) + lookup_list


def sfnt(tables):
    tags = sorted(tables)
    power = 1 << (len(tags).bit_length() - 1)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 16 * power, power.bit_length() - 1, 16 * (len(tags) - power))
    at = 12 + 16 * len(tags)
    directory, data = b"", b""
    for tag in tags:
        body = tables[tag]
        padded = body + b"\0" * (-len(body) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        directory += struct.pack(">4sIII", tag.encode("latin-1"), checksum, at + len(data), len(body))
        data += padded
    return out + directory + data


def subset(font):
    t = tables_of(font)
    if struct.unpack(">H", t["head"][50:52])[0] != 1:
        raise SystemExit("expected a font with long glyph offsets")
    wanted = {ord(c): glyph_of(t["cmap"], ord(c)) for c in set(TEXT)}
    keep, todo = {0}, [g for g in wanted.values() if g]
    while todo:
        g = todo.pop()
        if g in keep:
            continue
        keep.add(g)
        data = glyph_bytes(t, g)
        if data and struct.unpack(">h", data[:2])[0] < 0:
            todo += [i for _, i in components(data)]
    old = sorted(keep)
    new = {g: i for i, g in enumerate(old)}
    glyf, loca = b"", []
    for g in old:
        data = bytearray(glyph_bytes(t, g))
        if data and struct.unpack(">h", bytes(data[:2]))[0] < 0:
            for at, index in components(bytes(data)):
                data[at : at + 2] = struct.pack(">H", new[index])
        loca.append(len(glyf))
        glyf += bytes(data) + b"\0" * (-len(data) % 4)
    loca.append(len(glyf))
    long_metrics = struct.unpack(">H", t["hhea"][34:36])[0]
    hmtx = b""
    for g in old:
        advance = t["hmtx"][4 * min(g, long_metrics - 1) : 4 * min(g, long_metrics - 1) + 2]
        lsb_at = 4 * g + 2 if g < long_metrics else 4 * long_metrics + 2 * (g - long_metrics)
        hmtx += advance + t["hmtx"][lsb_at : lsb_at + 2]
    hhea = t["hhea"][:34] + struct.pack(">H", len(old))
    maxp = t["maxp"][:4] + struct.pack(">H", len(old)) + t["maxp"][6:]
    mapping = {c: new[g] for c, g in wanted.items() if g}
    pairs = {(new[l], new[r]): v for (l, r), v in kern_pairs(t).items() if l in new and r in new}
    common = {"head": t["head"], "hhea": hhea, "hmtx": hmtx, "maxp": maxp, "glyf": glyf,
              "loca": struct.pack(">%dI" % len(loca), *loca)}

    def with_cmap(sub):
        return struct.pack(">HHHHI", 0, 1, 3, 1 if sub[:2] == b"\0\4" else 10, 12) + sub

    segments = sfnt(dict(common, cmap=with_cmap(cmap_format4(mapping)), kern=kern_table(pairs)))
    groups = sfnt(dict(common, cmap=with_cmap(cmap_format12(mapping)), GPOS=gpos_table(pairs)))
    return segments, groups


def main():
    font_file = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "fuzz", "corpus", "font")
    with open(font_file, "rb") as f:
        segments, groups = subset(f.read())
    os.makedirs(out, exist_ok=True)
    seeds = {"segments-kern.ttf": segments, "groups-gpos.ttf": groups,
             "segments-kern-cut-in-tables.ttf": segments[: len(segments) * 3 // 5],
             "groups-gpos-cut-in-directory.ttf": groups[:60]}
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
