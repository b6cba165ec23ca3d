#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from
an index directory of the builder fixture:

  build/vnsearch build tests/data/builder_fixture.jsonl DIR --config fuzz/seed_config.json
  fuzz/make_seeds.py DIR

fuzz/seed_config.json lowers the term followers' thresholds (4 names for
ZW_nxt.idx, 2 for ZW_anx.idx), so that both hold keywords of the fixture's
30 names (at the defaults they hold none); every other file is the default
build's.
"""
import os
import struct
import sys

SEP = b"\n--vnfuzz-file--\n"  # vnfuzz::kSeparator


def main():
    src = sys.argv[1]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

    def read(name):
        with open(os.path.join(src, name), "rb") as f:
            return f.read()

    def put(target, name, data):
        d = os.path.join(out, target)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)

    ada = read("query.ada")
    put("area_data", "query.ada", ada)
    put("area_data", "header_only", ada[:24])
    # The key directory: the area data's sections, behind a key.
    _, _, o1, l1, o2, l2 = struct.unpack_from("<6I", ada)
    for i, (o, l) in enumerate(((o1, l1), (o2, l2))):
        for key in (b"110101", b"11", b"440100"):
            put("key_directory", "ada_section%d_%s" % (i, key.decode()),
                bytes([len(key)]) + key + ada[o:o + l])
    for name in ("Poi_Ac.fid", "Ada_POI.fid"):
        put("feature_index", name, read(name))
    for name in ("PY_sfx.idx", "ENG_sfx.idx", "ZW_sfx.idx", "TL_sfx.idx", "Ada_PY_sfx.idx",
                 "FPY_sfx.idx", "Ada_FPY_sfx.idx"):
        put("suffix_index", name, read(name))
    for name in ("PY.pad", "TL.pad", "Ada_PY.pad", "FPY.pad", "Ada_FPY.pad"):
        put("pad_file", name, read(name))
    for name in ("name.rnk", "xrd.rnk"):
        put("rank_file", name, read(name))
    for name in ("Poi_Ac.qdx", "Ada_POI.qdx"):
        put("map_data", name, read(name))
    # The optional files of the Chinese-character index and the range keys
    # of the pinyin index, behind the byte that chooses their reader.
    for i, name in enumerate(("ZW_txt.idx", "ZW_chr.idx", "ZW_min.idx", "ZW_nxt.idx",
                              "ZW_anx.idx", "PY_rng.idx")):
        if os.path.exists(os.path.join(src, name)):
            put("optional_files", name, bytes([i]) + read(name))

    def keys(text):
        return text.encode("utf-16-le")

    # Piece 0: search, area, keys; then area data, feature index, map data,
    # suffix index, pad and rank file (empty: the fixture's).
    engine = {
        "road_pinyin": [bytes([0, 0]) + keys("CAJ")],
        "road_english": [bytes([1, 1]) + keys("CHANG")],
        "poi_hanzi": [bytes([2, 0]) + keys("\u5317\u4eac")],
        "telephone": [bytes([3, 0]) + keys("0106")],
        "ada": [bytes([4, 0]) + keys("BJ")],
        "crossroad": [bytes([5, 3]) + keys("\u957f\u5b89\u8857")],
        "nearest": [bytes([6, 0])],
        "road_fullpinyin": [bytes([8, 0]) + keys("DAJIE")],
        "ada_fullpinyin": [bytes([9, 0]) + keys("SHANG")],
        "telephone_files": [bytes([3, 1]) + keys("010"), ada, b"", b"",
                            read("TL_sfx.idx"), read("TL.pad"), read("name.rnk")],
        "ada_files": [bytes([4, 0]) + keys("B"), ada, read("Ada_POI.fid"),
                      read("Ada_POI.qdx"), read("Ada_PY_sfx.idx"), read("Ada_PY.pad")],
    }
    for name, pieces in engine.items():
        put("engine", name, SEP.join(pieces))
    regressions(read, put)


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


def set32(b, at, v):
    b = bytearray(b)
    struct.pack_into("<I", b, at, v & 0xFFFFFFFF)
    return bytes(b)


def regressions(read, put):
    """Inputs of faults found by longer runs and by damaged files; each
    stays in the corpus so that every CI run tries it again."""
    # Ranges far below zero: every empty-keyword listing stepped through
    # 2^31 ids (a stall of seconds per start and per GetResult).
    fid = read("Poi_Ac.fid")
    rows, columns, ranges = u32(fid, 0), u32(fid, 4), u32(fid, 28)
    low = fid
    for e in range(rows * columns):
        low = set32(low, ranges + 8 * e, -0x80000000)
    put("feature_index", "regression_ranges_below_zero", low)
    for search, name in ((0, "road_pinyin"), (2, "poi_hanzi"), (3, "telephone")):
        put("engine", "regression_ranges_below_zero_" + name,
            SEP.join([bytes([search, 0]), b"", low]))
    # Position searches that never run: delivery waited 60 s for them.
    put("engine", "regression_position_never_ran", bytes([7, 0]))
    put("engine", "regression_position_never_ran_keys", bytes([7, 1]) + "X".encode("utf-16-le"))
    # Damage the structure allows but the searches answer differently to.
    pad = read("PY.pad")
    cells = u32(pad, 12)
    for c in range(1, u32(pad, 4)):
        if u32(pad, cells + 8 * c + 4):
            put("pad_file", "regression_cell_length_0", set32(pad, cells + 8 * c + 4, 0))
            break
    put("pad_file", "regression_tl_pad_as_py", read("TL.pad"))
    qdx = read("Poi_Ac.qdx")
    put("map_data", "regression_no_type_names", set32(qdx, 40, 0))
    ada_qdx = read("Ada_POI.qdx")
    features = u32(ada_qdx, 20)
    put("map_data", "regression_attribute_off_by_one",
        set32(ada_qdx, features, u32(ada_qdx, features) + 1))
    put("suffix_index", "regression_eng_as_py", read("ENG_sfx.idx"))


if __name__ == "__main__":
    main()
