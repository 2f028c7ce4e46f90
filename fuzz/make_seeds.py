#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/ (run it again after a change of
the store's layout or the scene format)."""
import os
import shutil
import sqlite3
import struct
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def checksum(key, kind, value):
    k = key.encode()
    data = struct.pack("<I", len(k)) + k + kind.encode()
    if kind == "int":
        data += struct.pack("<i", value)
    elif kind == "float":
        data += struct.pack("<I", value)
    else:
        data += struct.pack("<I", len(value)) + value
    return zlib.crc32(data)


ROWS = [("ZOMBIE_CURRENT_LVL", "int", 12), ("Total_Money", "int", 41012),
        ("UPG_SPEED", "float", struct.unpack("<I", struct.pack("<f", 0.2))[0]),
        ("NickName", "string", b"tester")]


def store(wal_rows):
    """The main file and journal of a small store, as a killed game leaves them."""
    d = tempfile.mkdtemp()
    path = os.path.join(d, "settings.db")
    db = sqlite3.connect(path, isolation_level=None)
    db.executescript(
        "PRAGMA application_id=1347900209; PRAGMA user_version=2;"
        "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL,"
        " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')), value NOT NULL,"
        " checksum INTEGER) WITHOUT ROWID;"
        "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;")
    for key, kind, value in ROWS:
        db.execute("INSERT INTO settings VALUES (?, ?, ?, ?)", (key, kind, value, checksum(key, kind, value)))
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    for key, value in wal_rows:
        db.execute("INSERT OR REPLACE INTO settings VALUES (?, 'int', ?, ?)", (key, value, checksum(key, "int", value)))
    main = open(path, "rb").read()
    wal = open(path + "-wal", "rb").read() if os.path.exists(path + "-wal") else b""
    db.close()
    shutil.rmtree(d)
    return struct.pack("<I", len(main)) + main + wal


put("store_file", "main_only", store([]))
put("store_file", "with_journal", store([("Total_Money", 50000), ("Gem", 3)]))
put("store_file", "not_a_store", struct.pack("<I", 17) + b"Total_Money=4200\n")

put("readable_number", "zero", struct.pack("<f", 0.0))
for i, v in enumerate([999.9, 1000.0, 1234.5, 12345678.0, -5.5, 1e30, float("inf"), float("nan"), -1e12]):
    put("readable_number", "value%d" % i, struct.pack("<f", v))

put("scene_reader", "empty", b'{"scene": "s", "objects": []}')
put("scene_reader", "objects", b'''{"scene": "s", "objects": [
 {"name": "Canvas", "tag": "Untagged", "active": true,
  "transform": {"position": [0, 1, 2], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
  "components": [{"type": "TextLabel", "enabled": true, "fields": {"text": "0"}}],
  "children": [{"name": "Money", "components": [{"type": "TextLabel"}]}]}]}''')
put("scene_reader", "references", b'''{"scene": "s", "objects": [
 {"name": "A", "components": [{"type": "Button", "fields": {}}]},
 {"name": "B", "components": [{"type": "TextLabel", "fields": {"text": "x"}}]}],
 "templates": [{"name": "Zombie", "children": [{"name": "Head"}]}]}''')
put("scene_reader", "broken", b'{"scene": "s", "objects": [{"name": 3, "transform": {"position": [1]}}')
