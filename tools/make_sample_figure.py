#!/usr/bin/env python3
"""Writes the figure that comes with the program, and the marker of its folder.

    tools/make_sample_figure.py resources/Support/Figures

The figure is a robot of boxes that waves: see docs/figure-file.md for the format.
"""

import json
import pathlib
import sys

# The six sides of a box, each turned outwards, as corners of (x, y, z) bits.
SIDES = [[4, 5, 7, 6], [0, 2, 3, 1], [1, 3, 7, 5], [0, 4, 6, 2], [2, 6, 7, 3], [0, 1, 5, 4]]


def box(low, high, material):
    """The corners are shared by the sides, so that the box is outlined where it turns from the light."""
    vertices = []
    for corner in range(8):
        for axis in range(3):
            vertices.append(high[axis] if corner >> axis & 1 else low[axis])
    polygons = [{"material": material, "corners": side} for side in SIDES]
    return {"vertices": vertices, "polygons": polygons}


def part(name, label, low, high, material, pivot, parameters=(), children=()):
    shape = box(low, high, material)
    return {"name": name, "label": label, "pivot": pivot, "parameters": list(parameters), **shape,
            "children": list(children)}


def parameter(name, effect, keys=(), low=-180, high=180):
    return {"name": name, "effect": effect, "value": 0, "min": low, "max": high, "sensitivity": 1,
            "keys": [{"frame": frame, "value": value, "interpolation": "smooth"} for frame, value in keys]}


def arm(side, sign, waving):
    x = 0.42 * sign
    raise_keys = [(0, 0), (12, 150 * sign), (36, 150 * sign), (47, 0)] if waving else []
    bend_keys = [(12, 0), (18, 40 * sign), (24, 0), (30, 40 * sign), (36, 0)] if waving else []
    low, high = (x - 0.09, 0.62, -0.09), (x + 0.09, 0.98, 0.09)
    fore_low, fore_high = (x - 0.08, 0.26, -0.08), (x + 0.08, 0.62, 0.08)
    forearm = part(f"{side}_forearm", f"{side.title()} Forearm", fore_low, fore_high, 2, [x, 0.62, 0],
                   [parameter("Bend", "z_rotate", bend_keys), parameter("xRotate", "x_rotate")])
    return part(f"{side}_upper_arm", f"{side.title()} Upper Arm", low, high, 2, [x, 0.98, 0],
                [parameter("Raise", "z_rotate", raise_keys), parameter("xRotate", "x_rotate")], [forearm])


def leg(side, sign):
    x = 0.16 * sign
    return part(f"{side}_leg", f"{side.title()} Leg", (x - 0.11, -0.6, -0.11), (x + 0.11, 0.2, 0.11), 2,
                [x, 0.2, 0], [parameter("xRotate", "x_rotate")])


def robot():
    head = part("head", "Head", (-0.2, 1.08, -0.18), (0.2, 1.42, 0.18), 1, [0, 1.04, 0],
                [parameter("Turn", "y_rotate", [(0, -20), (24, 20), (47, -20)])])
    torso = part("torso", "Torso", (-0.32, 0.2, -0.16), (0.32, 1.04, 0.16), 0, [0, 0.2, 0],
                 [parameter("xRotate", "x_rotate"), parameter("yRotate", "y_rotate"),
                  parameter("zRotate", "z_rotate")],
                 [head, arm("right", -1, True), arm("left", 1, False)])
    hip = part("hip", "Hip", (-0.3, 0.1, -0.14), (0.3, 0.26, 0.14), 2, [0, 0.18, 0],
               [parameter("yRotate", "y_rotate"), parameter("yTranslate", "y_translate", low=-1, high=1)],
               [torso, leg("right", -1), leg("left", 1)])
    materials = [
        {"name": "Steel", "color": [0.32, 0.47, 0.72], "edge_color": [0.05, 0.08, 0.15], "transparency": 0},
        {"name": "Face", "color": [0.88, 0.87, 0.8], "edge_color": [0.2, 0.2, 0.2], "transparency": 0},
        {"name": "Joints", "color": [0.93, 0.56, 0.2], "edge_color": [0.25, 0.12, 0.02], "transparency": 0},
    ]
    return {"format": "zl3", "version": 1, "frames_per_second": 24, "frames": 48,
            "figures": [{"name": "Robot", "materials": materials, "root": hip}]}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "figures.json").write_text(json.dumps({"format": "zl3-folder", "version": 1}) + "\n")
    (folder / "Robot.zl3").write_text(json.dumps(robot(), indent=1) + "\n")


if __name__ == "__main__":
    main()
