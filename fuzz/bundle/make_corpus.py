#!/usr/bin/env python3
"""Writes the seed bundles of the bundle fuzz target into corpus/ (run from anywhere)."""
import json
import pathlib
import struct
import zipfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + b"".join(bytes((x * 40 % 256, y * 40 % 256, 128, 255)) for x in range(width))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def bundle(name, assets):
    """assets: (name, type, path, bytes, compress)"""
    index = {"format": 1, "name": name,
             "assets": [{"name": n, "type": t, "path": p} for n, t, p, _, _ in assets]}
    with zipfile.ZipFile(HERE / "corpus" / (name + ".bundle"), "w") as z:
        z.writestr("bundle.json", json.dumps(index), zipfile.ZIP_DEFLATED)
        for _, _, path, data, compress in assets:
            z.writestr(path, data, zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED)


(HERE / "corpus").mkdir(exist_ok=True)
bundle("texts", [("notes", "text", "assets/notes.txt", b"hello", True),
                 ("db", "bytes", "assets/db.bin", bytes(range(16)), True)])
bundle("pictures", [("cover", "texture", "assets/cover.png", png(2, 2), False),
                    ("sub/icon", "texture", "assets/sub/icon.png", png(1, 3), False)])
bundle("content", [("Lamp", "template", "assets/Lamp.json",
                    b'{"objects": [{"name": "Lamp", "children": [{"name": "Bulb", "active": false}]}]}', True),
                   ("intro", "video", "assets/clips/intro.mp4", b"\0\0\0\x18ftypmp42", False)])

# Models from Debian's assimp-testmodels, when installed; stored, so that mutations reach them.
MODELS = pathlib.Path("/usr/share/assimp/models/glTF2")
if MODELS.is_dir():
    box = MODELS / "BoxTextured-glTF"
    bundle("models", [("box", "model", "assets/box/BoxTextured.gltf", (box / "BoxTextured.gltf").read_bytes(), False),
                      ("box-buffer", "bytes", "assets/box/BoxTextured0.bin", (box / "BoxTextured0.bin").read_bytes(), False),
                      ("box-logo", "texture", "assets/box/CesiumLogoFlat.png", (box / "CesiumLogoFlat.png").read_bytes(), False),
                      ("box-glb", "model", "assets/BoxTextured.glb",
                       (MODELS / "BoxTextured-glTF-Binary" / "BoxTextured.glb").read_bytes(), False)])
