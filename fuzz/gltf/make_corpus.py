#!/usr/bin/env python3
"""Writes the seeds of the glTF fuzz target into corpus/ from Debian's assimp-testmodels:
each model followed by the files of its folder it refers to ("\\n--entry NAME\\n" BYTES)."""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
MODELS = pathlib.Path("/usr/share/assimp/models/glTF2")
SEEDS = {
    "box.glb": ("BoxTextured-glTF-Binary/BoxTextured.glb", []),
    "box.gltf": ("BoxTextured-glTF/BoxTextured.gltf", ["BoxTextured0.bin", "CesiumLogoFlat.png"]),
    "embedded.gltf": ("BoxTextured-glTF-Embedded/BoxTextured.gltf", []),
    "infinites.glb": ("BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", []),
    "recursive.gltf": ("RecursiveNodes/RecursiveNodes.gltf", []),
    "index-out-of-range.gltf": ("IndexOutOfRange/IndexOutOfRange.gltf", ["IndexOutOfRange.bin"]),
    "bad-normals.glb": ("BoxBadNormals-glTF-Binary/BoxBadNormals.glb", []),
}

if not MODELS.is_dir():
    sys.exit(f"{MODELS} is missing: install assimp-testmodels")
(HERE / "corpus").mkdir(exist_ok=True)
for seed, (model, entries) in SEEDS.items():
    path = MODELS / model
    data = path.read_bytes()
    for name in entries:
        data += b"\n--entry " + name.encode() + b"\n" + (path.parent / name).read_bytes()
    (HERE / "corpus" / seed).write_bytes(data)
