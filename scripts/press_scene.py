#!/usr/bin/env python3
"""Writes scenes/press.json, the coin press line as the player meets it.

The line is laid out in world units (y up, z away from the camera):

    cutter and feed stock (far end)  ->  two conveyor sides, two presses each
    ->  drop trigger over the collection area  ->  the two collection boxes (near end)

Every position that the behaviours depend on is computed here from a handful of numbers, so the
ride clips, the belts, the press heads and the drop trigger agree with each other. The numbers
themselves are explained in docs/press-scene.md.

Run from anywhere:  python3 scripts/press_scene.py   (add --check to compare instead of write)
"""

import json
import math
import os
import sys

# --------------------------------------------------------------------------------------------
# The numbers of the line

BELT_TOP = 0.0        # world y of the belts' top face
BELT_THICK = 0.1      # belt collider thickness; the press heads sit inside it
BELT_WIDTH = 0.5
COIN_HALF_THICK = 0.01   # a riding coin lies flat: its collider is 0.02 high
RIDE_SINK = 0.002     # the ride keeps the coin this far into the belt, so the belt always holds it
RIDE_Y = BELT_TOP + COIN_HALF_THICK - RIDE_SINK
FALL_Y = RIDE_Y - 0.05   # the landing hop ends 0.05 above the falling point: at ride height
COIN_HALF = 0.225     # half the blank collider's footprint (0.45)
RIDE_SPEED = 0.9      # world units per game second along the belt
COIN_DRAG = 4.0       # per game second

# The fixed places of the boxes (the collection boxes themselves use them too).
COLLECTION_AREA = (1.122, -0.38, -7.767)
WAITING_SPOT = (1.906, -0.38, -6.795)
# The box's trigger volume; coins rest on its floor. An incoming box stops 0.6 behind the box that
# leaves, so the boxes are less deep than that, less the reach of a coin lying in the leaving box:
# otherwise the incoming box would gather the leaving box's coins as it arrives.
BOX_SIZE = (0.7, 0.5, 0.6)

CUTTER_HUB = (0.35, 0.8, -2.6)
BLADE_RADIUS = 0.4    # blade centre from the hub
STOCK_POS = (CUTTER_HUB[0], CUTTER_HUB[1] - 0.42, -2.6)   # the blades pass through it pointing down
CUT_POINT = (CUTTER_HUB[0], 0.28, -2.85)

START_Z = -3.45       # falling points
RELEASE_Z = -7.725    # a coin's centre when the drop trigger lets it go
BELT_END_Z = -7.40    # the belts end before that, so a released coin is clear of them
CLIP_END_Z = -8.2     # the ride clips run on past the drop trigger
LANES = {
    # side: (falling point x, x of the release point)
    "Left": (-0.15, 0.997),
    "Right": (0.85, 1.247),
}
PRESS_AT = (0.30, 0.65)   # first and second press, as fractions from the falling point to the release

POOL_SIZE = 70
PRESS_SPEED = 1.0
PLATE_COUNT = 16
BLADES = (4, 6, 8)    # blades of the cutter's three models

# Colours
STEEL = [0.55, 0.58, 0.62, 1]
DARK = [0.22, 0.23, 0.26, 1]
BELT = [0.16, 0.17, 0.19, 1]
STRIPE = [0.45, 0.45, 0.42, 1]
YELLOW = [0.95, 0.75, 0.15, 1]
GOLD = [1.0, 0.82, 0.2, 1]
ORANGE = [0.72, 0.3, 0.04, 1]
COPPER = [0.78, 0.45, 0.25, 1]
SILVER = [0.8, 0.82, 0.86, 1]
RED = [0.8, 0.2, 0.18, 1]
WOOD = [0.55, 0.36, 0.2, 1]
BLUE = [0.2, 0.42, 0.75, 1]

BOX, SPHERE, CYLINDER, CAPSULE, PLANE, QUAD, TORUS, ROUNDED = range(8)
SOFT, TOON, UNLIT = range(3)


def r(v, digits=4):
    return round(v, digits)


def vec(*xs):
    return [r(x) for x in xs]


# --------------------------------------------------------------------------------------------
# Small builders for the file's shapes


def obj(name, pos=None, rot=None, scale=None, tag=None, active=None, components=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = vec(*pos)
    if rot is not None:
        t["rotation"] = vec(*rot)
    if scale is not None:
        t["scale"] = vec(*scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_name, fields=None, enabled=None):
    c = {"type": type_name}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def shape(size, color, kind=BOX, shading=SOFT, cast=True):
    """What the window draws. Cylinders and tori stand along their own y axis; floors and walls
    only receive shadows (`cast` False)."""
    f = {"size": vec(*size), "color": color}
    if kind != BOX:
        f["kind"] = kind
    if shading != SOFT:
        f["shading"] = shading
    if not cast:
        f["castShadows"] = False
    return comp("Shape", f)


def part(name, pos, size, color, kind=BOX, rot=None, active=None, extra=None, children=None, shading=SOFT,
         cast=True):
    """A visible piece: an object with just a shape (and whatever else is asked for)."""
    return obj(name, pos=pos, rot=rot, active=active,
               components=[shape(size, color, kind, shading, cast)] + (extra or []), children=children)


def pieces(name, centre, size, color, piece=0.4):
    """A long box drawn as short pieces along its z axis. The window paints faces far to near by
    their centres, so one long face would be painted over everything standing on its far half."""
    n = max(1, math.ceil(size[2] / piece - 1e-6))
    step = size[2] / n
    cx, cy, cz = centre
    return [part(f"{name}_{i}", (cx, cy, cz - size[2] / 2 + step * (i + 0.5)), (size[0], size[1], step), color)
            for i in range(n)]


def ref(path, component=None, index=None):
    if component is None:
        return path
    d = {"object": path, "component": component}
    if index is not None:
        d["index"] = index
    return d


def key(t, pos=(0, 0, 0), rot=None):
    k = {"time": r(t), "position": vec(*pos)}
    if rot is not None:
        k["rotation"] = vec(*rot)
    return k


def clip(name, keys, wrap=0, path=None, position=True, rotation=False, events=None, speed=None):
    c = {"name": name, "wrapMode": wrap, "keys": keys}
    if path:
        c["path"] = path
    if not position:
        c["animatePosition"] = False
    if rotation:
        c["animateRotation"] = True
    if events:
        c["events"] = events
    if speed is not None:
        c["speed"] = speed
    return c


IDLE = {"name": "Idle", "clip": {"name": "Idle"}}
LOOP = 1   # wrap mode of the looping clips (0, the default, plays once)


# UI -------------------------------------------------------------------------------------------

def place(anchor, pos, size, pivot=None):
    f = {"anchor": vec(*anchor), "position": vec(*pos), "size": vec(*size)}
    f["pivot"] = vec(*(pivot if pivot is not None else anchor))
    return comp("RectPlacement", f)


def label(name, text, anchor, pos, size, font=48, color=None, pivot=None):
    f = {"text": text, "fontSize": font}
    if color is not None:
        f["color"] = color
    return obj(name, components=[place(anchor, pos, size, pivot), comp("TextLabel", f)])


def binding(target, method, component=None, **arg):
    b = {"target": target, "method": method}
    if component:
        b["component"] = component
    b.update(arg)
    return b


CLICK = binding("Systems/Effects", "UIClip")


def button(name, caption, anchor, pos, size, on_click, font=52, fill=None, pivot=None, extra=None, children=None):
    comps = [place(anchor, pos, size, pivot), comp("Button", {"onClick": on_click})]
    if fill is not None:
        comps.append(comp("Image", {"color": fill}))
    comps += extra or []
    kids = [label("Caption", caption, (0.5, 0.5), (0, 0), (size[0] - 20, size[1] - 20), font)] if caption else []
    return obj(name, components=comps, children=kids + (children or []))


def panel_image(color, raycast=True, enabled=None):
    f = {"color": color}
    if raycast:
        f["raycastTarget"] = True
    return comp("Image", f, enabled)


def canvas(order, enabled=None):
    return comp("Canvas", {"sortingOrder": order} if order else None, enabled)


# --------------------------------------------------------------------------------------------
# The line


def lerp(a, b, t):
    return a + (b - a) * t


def lane_point(side, z):
    """The point of a side's centre line at world z (the lines run from the falling points to the
    release points and on)."""
    x0, x1 = LANES[side]
    t = (z - START_Z) / (RELEASE_Z - START_Z)
    return (lerp(x0, x1, t), z)


def lane_yaw(side):
    x0, x1 = LANES[side]
    return math.degrees(math.atan2(x1 - x0, RELEASE_Z - START_Z))


def conveyor_side(side):
    yaw = lane_yaw(side)
    # The belt runs from a little behind the falling point to its end before the drop trigger.
    back = lane_point(side, START_Z + 0.3)
    end = lane_point(side, BELT_END_Z)
    length = math.hypot(end[0] - back[0], end[1] - back[1])
    centre = ((back[0] + end[0]) / 2, (back[1] + end[1]) / 2)
    fall = lane_point(side, START_Z)

    presses = []
    for i, frac in enumerate(PRESS_AT):
        z = lerp(START_Z, RELEASE_Z, frac)
        x, _ = lane_point(side, z)
        presses.append(press_machine(side, i + 1, (x, BELT_TOP, z), yaw))

    stripe_run = length / RIDE_SPEED
    belt = obj("Belt", pos=(centre[0], BELT_TOP - BELT_THICK / 2, centre[1]), rot=(0, yaw, 0), components=[
        comp("BoxCollider", {"size": vec(BELT_WIDTH, BELT_THICK, length)}),
    ], children=[
        # A mark on the belt that moves with it, so the belt is seen to run.
        part("Stripe", (0, BELT_THICK / 2 + 0.006, -length / 2), (BELT_WIDTH - 0.04, 0.012, 0.06), YELLOW,
             kind=ROUNDED),
    ] + pieces("Band", (0, 0, 0), (BELT_WIDTH, BELT_THICK, length), BELT)
      + rail("RailL", side == "Left", -1, back, length, yaw)
      + rail("RailR", side == "Left", 1, back, length, yaw))
    drum = part("Drum", (back[0], BELT_TOP - 0.06, back[1]), (BELT_WIDTH + 0.1, 0.14, 0.14), STEEL,
                kind=CYLINDER, rot=(0, yaw, 0),
                extra=[comp("TweenAnimation", {"animationType": 2, "duration": 0.6, "ease": 0, "loops": -1,
                                               "endValue": [360, 0, 0], "autoPlay": False})])
    belt_path = "Belt/Stripe"
    animator = comp("Animator", {"defaultState": "Run", "states": [
        # The belt's own z axis points the way the coins travel.
        {"name": "Run", "clip": clip("Run", [key(0, (0, BELT_THICK / 2 + 0.003, -length / 2)),
                                             key(stripe_run, (0, BELT_THICK / 2 + 0.003, length / 2))],
                                     wrap=LOOP, path=belt_path)},
    ]})
    return obj(side, components=[animator], children=[
        obj("FallPoint", pos=(fall[0], FALL_Y, fall[1])),
        belt, drum] + presses)


def inner_rails_end_z():
    """Where the inner rails of the two sides would meet: the sides converge, so from here on their
    belts run side by side as one wide belt, edged by the outer rails only (an inner rail further on
    would run under the other side's coins)."""
    reach = {s: (BELT_WIDTH / 2 + 0.04) / abs(math.cos(math.radians(lane_yaw(s)))) for s in LANES}
    z = START_Z
    while z > BELT_END_Z and lane_point("Right", z)[0] - lane_point("Left", z)[0] > reach["Left"] + reach["Right"]:
        z -= 0.01
    return z


def rail(name, left_side, outward, back, length, yaw):
    """A side rail of a belt in belt space, on its -x side (outward -1) or its +x side (+1). The belts
    point down the line, towards the camera, so a belt's +x is the world's -x."""
    inner = (outward < 0) == left_side
    if not inner:
        return pieces(name, (outward * (BELT_WIDTH / 2 + 0.02), 0.03, 0), (0.04, 0.16, length), STEEL)
    # Belt space runs from -length/2 at the back along the travel; the rail stops where the rails meet.
    run = (back[1] - inner_rails_end_z()) / abs(math.cos(math.radians(yaw)))
    return pieces(name, (outward * (BELT_WIDTH / 2 + 0.02), 0.03, -length / 2 + run / 2), (0.04, 0.16, run), STEEL)


def press_machine(side, number, at, yaw):
    x, y, z = at
    kind = 0 if number == 1 else 1
    head_y = -BELT_THICK / 2   # inside the belt: the ray skips the belt it starts in and meets the coin
    # The column stands on the outer side of its belt, so the view between the two sides stays open.
    outer = 1 if side == "Left" else -1
    colour = RED if kind == 0 else YELLOW
    ram = part("Ram", (0, 0.26 - head_y, 0), (0.38, 0.16, 0.38), colour, kind=CYLINDER, children=[
        part("Die", (0, -0.09, 0), (0.3, 0.04, 0.3), STEEL, kind=CYLINDER),
        part("Band", (0, 0.02, 0), (0.4, 0.05, 0.4), [c * 0.75 for c in colour[:3]] + [1], kind=TORUS),
    ])
    return obj(f"Press_{number}", pos=(x, y, z), rot=(0, yaw, 0), components=[
        comp("Tarnwick.PressMachine", {
            "stateWhichMhacine": kind,
            "press": f"Conveyor/{side}/Press_{number}/Head",
            "earnCanvaPoint": f"Conveyor/{side}/Press_{number}/PopupPoint",
            "pressSteam": ref(f"Conveyor/{side}/Press_{number}/Steam", "ParticleEffect"),
            "conveyorAnimator": ref(f"Conveyor/{side}", "Animator"),
        }),
    ], children=[
        obj("Head", pos=(0, head_y, 0), children=[
            ram,
            part("Rod", (0, 0.42 - head_y, 0), (0.07, 0.18, 0.07), STEEL),
        ]),
        part("Column", (outer * 0.36, 0.26, 0), (0.1, 0.52, 0.14), DARK, kind=ROUNDED),
        part("Arm", (outer * 0.18, 0.54, 0), (0.46, 0.08, 0.14), DARK, kind=ROUNDED),
        part("Cylinder", (0, 0.6, 0), (0.16, 0.16, 0.16), colour, kind=CYLINDER),
        part("Foot", (outer * 0.36, 0.0, 0), (0.2, 0.05, 0.24), DARK, kind=ROUNDED),
        obj("PopupPoint", pos=(0, 0.75, 0)),
        obj("Steam", pos=(0, 0.12, 0), components=[comp("ParticleEffect", {"duration": 0.4,
                                                                            "color": [1, 1, 1, 0.6]})]),
    ])


def cutter():
    models = []
    for m, count in enumerate(BLADES):
        blades = []
        for b in range(count):
            a = math.radians(360.0 * b / count + 180.0 / count)
            cx, cy = BLADE_RADIUS * math.sin(a), -BLADE_RADIUS * math.cos(a)
            blades.append(obj(f"Blade_{b}", pos=(cx, cy, 0), rot=(0, 0, math.degrees(a)), tag="Knife",
                              components=[comp("BoxCollider", {"isTrigger": True, "size": [0.07, 0.26, 0.08]}),
                                          shape((0.08, 0.28, 0.04), [SILVER, GOLD, COPPER][m], ROUNDED)]))
        models.append(obj(f"Model_{m}", active=(m == 0), children=[
            part("Disc", (0, 0, 0.03), (0.46, 0.04, 0.46), [STEEL, YELLOW, RED][m], kind=CYLINDER, rot=(90, 0, 0)),
        ] + blades))
    rings = []
    for i in range(3):
        half = 0.56 + 0.06 * i
        w = 0.05
        colour = [STEEL, GOLD, COPPER][i]
        z = 0.06 + 0.02 * i
        # A hoop round the blades, standing in the cutter's plane.
        rings.append(obj(f"Ring_{i}", pos=CUTTER_HUB, active=False, children=[
            part("Hoop", (0, 0, z), (2 * half + w, w, 2 * half + w), colour, kind=TORUS, rot=(90, 0, 0)),
        ]))
    hx, hy, hz = CUTTER_HUB
    return obj("Cutter", components=[comp("Tarnwick.Knife", {
        "knifeMechanic": "Cutter/Mechanic",
        "knifes": [f"Cutter/Mechanic/Model_{m}" for m in range(3)],
        "circles": [f"Cutter/Ring_{i}" for i in range(3)],
    })], children=[
        obj("Mechanic", pos=CUTTER_HUB, rot=(0, -180, 0), children=models + [
            part("Hub", (0, 0, 0), (0.12, 0.12, 0.12), DARK, kind=SPHERE)]),
        part("Axle", (hx, hy, hz + 0.35), (0.08, 0.08, 0.6), STEEL, kind=CYLINDER),
        part("Stand", (hx, (hy - 0.65) / 2, hz + 0.62), (0.3, hy + 0.65, 0.2), DARK),
    ] + rings)


def feed_stock():
    sx, sy, sz = STOCK_POS
    bar_at = (0, 0, 0.32)
    cut = {"name": "Cut", "clip": clip("Cut", [key(0, bar_at), key(0.12, (0, 0, 0.26)), key(0.3, bar_at)],
                                        path="Bar"), "next": "Idle"}
    return obj("FeedStock", pos=STOCK_POS, components=[
        comp("BoxCollider", {"isTrigger": True, "size": [0.16, 0.14, 0.3]}),
        comp("Tarnwick.CoinController", {
            "animator": "FeedStock",
            "coinBasePoint": "FeedStock/CutPoint",
            "invertory": "Inventory",
        }),
        comp("Animator", {"defaultState": "Idle", "states": [IDLE, cut],
                          "triggers": [{"trigger": "Kesildi", "state": "Cut"}]}),
    ], children=[
        part("Bar", bar_at, (0.14, 0.04, 0.6), COPPER),
        part("Guide", (0, -0.06, 0.5), (0.22, 0.06, 0.5), DARK),
        obj("CutPoint", pos=(CUT_POINT[0] - sx, CUT_POINT[1] - sy, CUT_POINT[2] - sz)),
    ])


def ride_clip(side):
    fall = lane_point(side, START_Z)
    end = lane_point(side, CLIP_END_Z)
    length = math.hypot(end[0] - fall[0], end[1] - fall[1])
    # The coin's parent during the ride is the inventory at the origin, so these are world points.
    return clip(f"{side}Ride", [key(0, (fall[0], RIDE_Y, fall[1])),
                                key(length / RIDE_SPEED, (end[0], RIDE_Y, end[1]))])


def coin_template():
    return obj("CoinObject", tag="Coin", pos=CUT_POINT, active=False, components=[
        comp("Tarnwick.Coin", {
            "leftPoint": "Conveyor/Left/FallPoint",
            "rightPoint": "Conveyor/Right/FallPoint",
            "animator": "#templates/CoinObject",
            "trailRenderer": "#templates/CoinObject/Trail",
            "rgdbody": "#templates/CoinObject",
        }),
        comp("BoxCollider", {"size": [0.02, 0.45, 0.45]}),
        comp("Animator", {"defaultState": "Idle", "states": [
            IDLE,
            {"name": "LeftRide", "clip": ride_clip("Left")},
            {"name": "RightRide", "clip": ride_clip("Right")},
        ], "triggers": [{"trigger": "Left", "state": "LeftRide"}, {"trigger": "Right", "state": "RightRide"}]}),
        # Gravity is off for the first ride; the drop trigger switches it on over the box (and it stays
        # on). The drag takes out the sideways speed a falling coin gets when it meets the belt
        # while still turning flat, so that it drops straight into the box at the end of its ride.
        comp("RigidBody", {"mass": 0.05, "drag": COIN_DRAG, "useGravity": False}),
    ], children=[
        # The models lie in the coin's y-z plane: after the landing turn that plane is the belt's. A raw
        # blank is a square copper plate, a half-pressed one a plain silver disc, a finished coin
        # gold with a raised rim and a stamp in the middle.
        part("Raw", (0, 0, 0), (0.05, 0.38, 0.38), COPPER, kind=ROUNDED),
        part("HalfPressed", (0, 0, 0), (0.38, 0.04, 0.38), SILVER, kind=CYLINDER, rot=(0, 0, 90), active=False,
             children=[part("Ring", (0, 0, 0), (0.3, 0.05, 0.3), [0.66, 0.68, 0.72, 1], kind=TORUS)]),
        part("Finished", (0, 0, 0), (0.4, 0.05, 0.4), GOLD, kind=CYLINDER, rot=(0, 0, 90), active=False, children=[
            part("Rim", (0, 0, 0), (0.42, 0.075, 0.42), [1.0, 0.9, 0.35, 1], kind=TORUS),
            part("Stamp", (0, 0, 0), (0.15, 0.08, 0.15), [0.92, 0.66, 0.12, 1], kind=CYLINDER),
        ]),
        obj("Trail", active=False, pos=(0.16, 0, 0), components=[
            comp("Trail", {"time": 0.25, "width": 0.05, "color": [1, 0.95, 0.7, 0.8]}),
            shape((0.3, 0.03, 0.03), [1, 0.95, 0.7, 0.7]),
        ]),
    ])


def collection_box(name, other, at, collecting):
    w, h, d = BOX_SIZE
    open_rot = None
    if collecting:
        # The open turn the other box gives a box it calls in (about -122.9 degrees around x).
        open_rot = (-2 * math.degrees(math.atan2(0.878456, 0.47782338)), 0, 0)
    walls = 0.15
    return obj(name, pos=at, components=[
        comp("BoxCollider", {"isTrigger": True, "size": vec(w, h, d)}),
        comp("Tarnwick.CollectBox", {
            "conveyor_Animator": ref("BoxConveyor", "Animator"),
            "other_Box": other,
            "box_cover": f"{name}/Cover",
        }),
    ], children=[
        obj("Body", children=[
            part("Bottom", (0, -h / 2 + 0.02, 0), (w, 0.04, d), WOOD),
            part("Front", (0, -h / 2 + walls / 2, -d / 2), (w, walls, 0.03), WOOD),
            part("Back", (0, -h / 2 + walls / 2, d / 2), (w, walls, 0.03), WOOD),
            part("SideL", (-w / 2, -h / 2 + walls / 2, 0), (0.03, walls, d), WOOD),
            part("SideR", (w / 2, -h / 2 + walls / 2, 0), (0.03, walls, d), WOOD),
        ]),
        # Child 1 is the cover, hinged at the back edge: closed is the identity turn.
        obj("Cover", pos=(0, -h / 2 + walls, d / 2), rot=open_rot, children=[
            part("Lid", (0, 0, -d / 2), (w, 0.03, d), [0.45, 0.3, 0.16, 1]),
        ]),
        obj("Floor", pos=(0, -h / 2 + 0.03, 0), components=[comp("BoxCollider", {"size": vec(w, 0.06, d)})]),
    ])


def plates():
    cols = (-0.55, 0.25, 1.05, 1.85)
    rows = (-7.7, -6.3, -4.9, -3.5)
    order = []
    # Plates open from the boxes' corner of the floor outwards.
    for z in rows:
        for ci in (2, 1, 3, 0):
            order.append((cols[ci], z))
    children = []
    for i, (x, z) in enumerate(order[:PLATE_COUNT]):
        shade = 0.3 + 0.04 * ((i * 7) % 4)
        colour = [shade, shade + 0.02, shade + 0.05, 1]
        tiles = [part(f"Tile_{a}{b}", (-0.19 + 0.38 * a, 0, -0.45 + 0.45 * b), (0.37, 0.04, 0.44), colour, cast=False)
                 for a in range(2) for b in range(3)]
        # The plates beside the line carry a machine each, so the hall fills up as the line grows.
        extra = []
        if x in (cols[0], cols[3]):
            side = -1 if x == cols[0] else 1
            extra = [
                part("Machine", (side * 0.12, 0.28, 0), (0.42, 0.52, 0.7), [0.3, 0.45, 0.62, 1], kind=ROUNDED),
                part("Panel", (side * -0.1, 0.38, 0), (0.02, 0.2, 0.4), [0.15, 0.9, 0.55, 1], shading=UNLIT),
                part("Gauge", (side * -0.1, 0.42, 0.25), (0.08, 0.02, 0.08), SILVER, kind=CYLINDER, rot=(0, 0, 90)),
            ]
        children.append(obj(f"Plate_{i}", pos=(x, -0.7, z), children=tiles + extra))
    return obj("Plates", children=children)


def scenery():
    return obj("Scenery", active=False, children=[
        part("LampPostL", (-1.2, 0.3, -4.0), (0.08, 1.9, 0.08), DARK),
        part("LampL", (-1.2, 1.3, -4.0), (0.22, 0.22, 0.22), [1, 0.9, 0.5, 1], kind=SPHERE),
        part("LampPostR", (2.4, 0.3, -4.0), (0.08, 1.9, 0.08), DARK),
        part("LampR", (2.4, 1.3, -4.0), (0.22, 0.22, 0.22), [1, 0.9, 0.5, 1], kind=SPHERE),
        part("Sign", (-1.2, 0.9, -3.96), (0.55, 0.32, 0.04), BLUE),
        part("CrateStack", (-1.1, -0.45, -7.4), (0.5, 0.45, 0.5), WOOD),
        part("Crate", (-1.1, -0.05, -7.4), (0.35, 0.35, 0.35), WOOD),
    ])


BOX_CONVEYOR_Y = -0.63


def striped(size, color, cast=False):
    """A shape with the renderer's stripes across its local z: floor boards, tiles, brick courses."""
    c = shape(size, color, cast=cast)
    c["fields"]["pattern"] = 1
    return c


def shelf(name, x, z, facing):
    """A rack of coin crates and bins against a side of the hall."""
    posts = [part(f"Post_{i}", (dx, 0.35, dz), (0.06, 1.5, 0.06), DARK) for i, (dx, dz) in
             enumerate(((-0.3, -0.9), (-0.3, 0.9), (0.3, -0.9), (0.3, 0.9)))]
    boards = [part(f"Board_{i}", (0, -0.35 + 0.5 * i, 0), (0.66, 0.04, 1.9), WOOD) for i in range(3)]
    goods = []
    for i in range(3):
        for j, dz in enumerate((-0.55, 0.05, 0.6)):
            colour = [COPPER, SILVER, GOLD, BLUE, RED][(i * 3 + j + len(name)) % 5]
            goods.append(part(f"Bin_{i}{j}", (0, -0.2 + 0.5 * i, dz), (0.5, 0.26, 0.42), colour, kind=ROUNDED))
    return obj(name, pos=(x, -0.4, z), rot=(0, facing, 0), children=posts + boards + goods)


def hall():
    """The hall around the line: a floor of boards with a walkway painted on it, a brick wall with
    tall windows behind the cutter, racks of crates along both sides and lamps hung over the line."""
    floor = [0.56, 0.58, 0.62, 1]
    brick = [0.7, 0.42, 0.34, 1]
    windows = []
    for i, x in enumerate((-4.4, -2.2, 3.4, 5.6)):
        windows += [
            part(f"Window_{i}", (x, 1.7, 2.82), (1.3, 1.6, 0.05), [0.7, 0.88, 1.0, 1], kind=ROUNDED, shading=UNLIT),
            part(f"Frame_{i}", (x, 1.7, 2.83), (1.42, 1.72, 0.04), DARK),
            part(f"Mullion_{i}", (x, 1.7, 2.79), (0.06, 1.6, 0.03), DARK),
            part(f"Sill_{i}", (x, 0.86, 2.76), (1.5, 0.08, 0.14), STEEL),
        ]
    pillars = [part(f"Pillar_{i}", (x, 2.5, 2.78), (0.4, 7, 0.14), [0.55, 0.33, 0.27, 1], cast=False)
               for i, x in enumerate((-5.5, -3.3, -1.1, 2.3, 4.5, 6.7))]
    lamps = []
    for i, z in enumerate((-2.2, -4.6, -7.0)):
        lamps += [
            part(f"Cord_{i}", (0.6, 3.05, z), (0.02, 1.1, 0.02), DARK),
            part(f"Shade_{i}", (0.6, 2.45, z), (0.5, 0.18, 0.5), [0.2, 0.35, 0.3, 1], kind=CYLINDER),
            part(f"Bulb_{i}", (0.6, 2.34, z), (0.16, 0.16, 0.16), [1, 0.92, 0.6, 1], kind=SPHERE, shading=UNLIT),
        ]
    walkway = [part(f"Walkway_{side}", (x, -0.735, -3.5), (0.08, 0.01, 13), [0.92, 0.92, 0.88, 1], cast=False)
               for side, x in (("L", -1.45), ("R", 2.75))]
    return obj("Hall", children=[
        obj("Floor", pos=(0.6, -0.79, -5.0), components=[striped((16, 0.1, 22), floor)]),
        obj("Wall", pos=(0.6, 2.5, 3.0), components=[striped((16, 7, 0.3), brick)]),
        part("Skirting", (0.6, -0.6, 2.82), (16, 0.3, 0.06), [0.3, 0.3, 0.34, 1], cast=False),
        shelf("ShelfL_0", -2.6, -2.5, 0), shelf("ShelfL_1", -2.6, -5.0, 0), shelf("ShelfR_0", 4.0, -2.5, 0),
        shelf("ShelfR_1", 4.0, -5.0, 0),
    ] + windows + pillars + lamps + walkway)


def box_conveyor():
    x, y, z = COLLECTION_AREA
    w, h, d = BOX_SIZE
    # The bed the boxes slide over, level with their floors, from the back of the collection area
    # to the end of a leaving box's run. A coin that drops while the boxes change places lands
    # on it and is gathered by the box that comes in (or carried off by the one that leaves),
    # instead of falling past them.
    bed_back = z + d / 2
    bed_front = z - 1.0 - d / 2 - 0.1
    floor_top = y - h / 2 + 0.06
    bed = obj("Bed", pos=(0, floor_top - 0.025 - BOX_CONVEYOR_Y, (bed_back + bed_front) / 2 - (z - 0.5)), components=[
        comp("BoxCollider", {"size": vec(w, 0.05, bed_back - bed_front)})])
    # Rails on both sides of the boxes' path and rollers in front of the collection area; nothing
    # lies under a standing box, where the window would paint it over the box.
    rails = (pieces("RailL", (-0.42, 0, 0), (0.05, 0.05, 2.4), STEEL)
             + pieces("RailR", (0.42, 0, 0), (0.05, 0.05, 2.4), STEEL))
    rollers = [part(f"Roller_{i}", (0, -0.01, -0.55 - 0.22 * i), (0.8, 0.04, 0.06), DARK, kind=CYLINDER)
               for i in range(5)]
    return obj("BoxConveyor", pos=(x, BOX_CONVEYOR_Y, z - 0.5), components=[
        comp("Animator", {"defaultState": "Run", "states": [
            {"name": "Run", "clip": clip("Run", [key(0, (0.42, 0.03, 0.5)), key(1.5, (0.42, 0.03, -0.5))],
                                         wrap=LOOP, path="Marker")}]}),
    ], children=rails + rollers + [part("Marker", (0.42, 0.03, 0), (0.07, 0.015, 0.1), YELLOW), bed])


# --------------------------------------------------------------------------------------------
# Systems, camera and screens


def systems():
    return obj("Systems", children=[
        obj("Events", components=[comp("Tarnwick.EventManager")]),
        obj("AppState", components=[comp("Tarnwick.GameManager")]),
        obj("PressSpeed", components=[comp("Tarnwick.AnimationController", {"animationSpeed": PRESS_SPEED})]),
        obj("Pool", components=[comp("Tarnwick.PoolManager", {"pools": [
            {"objectTemplate": "#templates/CoinObject", "poolSize": POOL_SIZE}]})]),
        obj("Haptics", components=[comp("HapticController")]),
        obj("Effects", components=[
            comp("AudioSource", {"playOnAwake": False}),
            comp("AudioManager", {
                "effectSource": "Systems/Effects",
                "uiEffect": {"name": "ui_click", "length": 0.15},
                "cutEffect": {"name": "cut", "length": 0.3},
                "moneyFalling": {"name": "money_falling", "length": 0.8},
                "firstPress": {"name": "first_press", "length": 0.4},
                "secondPress": {"name": "second_press", "length": 0.4},
                "inTheChest": {"name": "in_the_chest", "length": 0.5},
            }),
        ]),
        # The line's music: a short tune that loops for as long as the line runs.
        obj("Music", components=[
            comp("AudioSource", {"clip": {"name": "music_press", "length": 30.0}, "volume": 0.3, "loop": True}),
        ]),
        obj("Switches", components=[comp("Sound_Music_Vibrate_Manager", {
            "R_sound_Img": "HUD/SettingsDialog/SoundSwitch/Icon",
            "R_Vibrate_Img": "HUD/SettingsDialog/VibrationSwitch/Icon",
            "S_ON_Img": "sound_on", "S_Off_Img": "sound_off",
            "V_ON_Img": "vibrate_on", "V_Off_Img": "vibrate_off",
        })]),
        obj("SettingButtons", components=[comp("Tarnwick.SettingButton", {"audioListener": "CameraRig/Main Camera"})]),
        obj("Dialogs", components=[comp("UI_Manager", {
            "Setting_Dialog": "HUD/SettingsDialog",
            "Not_EnoughDialog": "HUD/NotEnough",
        })]),
        obj("TapToSpeed", components=[comp("TAP_TAP_to_speedUP_Manager", {
            "all_chakar_Obj": ["Conveyor/Left/Drum", "Conveyor/Right/Drum"]})]),
        obj("Touch", components=[comp("Tarnwick.UpgradeController", {
            "earnCanvas": "#templates/TouchPopup",
            "touchParticle": ref("Systems/TouchParticle", "ParticleEffect"),
            "Tap_script": ref("Systems/TapToSpeed", "TAP_TAP_to_speedUP_Manager"),
        })]),
        obj("TouchParticle", components=[comp("ParticleEffect", {"duration": 0.3, "color": GOLD})]),
        obj("Analytics", components=[comp("Analytics_Init"), comp("Social_init_SDK"),
                                     comp("Analytics_LVL_Data_sent_Manager")]),
        obj("UpgradeEffects", pos=(CUTTER_HUB[0], CUTTER_HUB[1] + 0.8, CUTTER_HUB[2]), children=[
            obj(n, components=[comp("ParticleEffect", {"duration": 0.6, "color": c})])
            for n, c in (("IncomeEffect", GOLD), ("CountEffect", BLUE), ("SpeedEffect", RED))]),
    ])


def ads():
    # Both survive scene changes, which keeps their whole top-level object: each gets one of its own.
    # The key and ad units are deployment settings (environment variables override them at start).
    return [
        obj("AdScheduler", components=[comp("ADS_Manager")]),
        obj("AdMediation", components=[comp("Mediation_ADS_Manager")]),
    ]


# The rig carries the camera: the panel moves the rig to the second viewpoint once the left side
# opens. The camera sits on the rig a little to the right of and above its origin, looking a
# little more steeply down, so that from the second viewpoint the whole line is in the middle of
# the screen; from the first one it frames the right side.
RIG_FIRST = {"pos": (0.7, 1.9, -10.6), "rot": (26, -4, 0)}
CAMERA_ON_RIG = {"pos": (0.0, -0.2, -1.6), "rot": (0, 6, 0)}


def camera():
    return obj("CameraRig", pos=RIG_FIRST["pos"], rot=RIG_FIRST["rot"], components=[comp("Tarnwick.CamAnim")],
               children=[obj("Main Camera", tag="MainCamera", pos=CAMERA_ON_RIG["pos"], rot=CAMERA_ON_RIG["rot"],
                             components=[
                                 comp("Camera", {"fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 100}),
                                 comp("AudioListener"),
                             ])])


def press_panel():
    up = "HUD/UpgradePanel"
    return obj("PressPanel", components=[comp("Tarnwick.MyUiManager", {
        "cointext": "HUD/Money",
        "incomeButtonCoinText": f"{up}/IncomeButton/Price",
        "incomeValueButtonCoinText": "HUD/IncomeValue",
        "countButtonCoinText": f"{up}/CountButton/Price",
        "speedButtonCoinText": f"{up}/SpeedButton/Price",
        "countButton": f"{up}/CountButton",
        "settingPanel": "HUD/SettingsDialog",
        "plates": [f"Plates/Plate_{i}" for i in range(PLATE_COUNT)],
        "levelUpgradeObject": "Scenery",
        "earnCanva": "#templates/EarnPopup",
        "income_LVL_TXT": f"{up}/IncomeButton/Level",
        "count_LVL_TXT": f"{up}/CountButton/Level",
        "speed_LVL_TXT": f"{up}/SpeedButton/Level",
        "income_Effect_Obj": "Systems/UpgradeEffects/IncomeEffect",
        "count_Effect_Obj": "Systems/UpgradeEffects/CountEffect",
        "speed_Effect_Obj": "Systems/UpgradeEffects/SpeedEffect",
    })])


def upgrade_button(name, title, method, x):
    return obj(name, components=[
        place((x, 0.5), (0, 0), (320, 320), (0.5, 0.5)),
        comp("Button", {"onClick": [binding("PressPanel", method), CLICK]}),
        comp("Image", {"color": [0.12, 0.3, 0.62, 1]}),
    ], children=[
        label("Title", title, (0.5, 1), (0, -20), (300, 70), 50, pivot=(0.5, 1)),
        label("Price", "$10", (0.5, 0.5), (0, 0), (300, 100), 72, color=GOLD),
        label("Level", "LVL 1", (0.5, 0), (0, 20), (300, 60), 42, pivot=(0.5, 0)),
    ])


def hud():
    dialog_buttons = [
        # (name, caption, bindings)
        ("Resume", "RESUME", [binding("PressPanel", "Resume"), binding("Systems/Dialogs", "BT_Setting"), CLICK]),
        ("Mute", "MUTE", [binding("Systems/SettingButtons", "SoundController"), CLICK]),
        ("BuzzToggle", "BUZZ ON/OFF", [binding("Systems/SettingButtons", "VibrationController"), CLICK]),
        ("Buzz", "BUZZ", [binding("PressPanel", "Vibrate")]),
        ("Privacy", "PRIVACY", [binding("Systems/SettingButtons", "Golink",
                                        stringArgument="https://pumpworks.example/privacy")]),
        ("MoreGames", "MORE GAMES", [binding("Systems/SettingButtons", "Golink",
                                             stringArgument="https://pumpworks.example/games")]),
        ("Quit", "QUIT", [binding("PressPanel", "Quit")]),
    ]
    rows = []
    for i, (name, caption, on_click) in enumerate(dialog_buttons):
        col, row = i % 2, i // 2
        rows.append(button(name, caption, (0.5, 1), (-200 + 400 * col, -360 - 170 * row), (360, 130), on_click,
                           font=44, fill=[0.25, 0.28, 0.34, 1], pivot=(0.5, 1)))
    switches = []
    for i, (name, caption, arg) in enumerate((("SoundSwitch", "SOUND", "SOUND"),
                                               ("VibrationSwitch", "VIBRATION", "VIBRATE"))):
        switches.append(obj(name, components=[
            place((0.5, 1), (-200 + 400 * i, -160), (360, 160), (0.5, 1)),
            comp("Image", {"color": [0.2, 0.23, 0.29, 1]}),
            comp("Button", {"onClick": [binding("Systems/Switches", "Sound_Music_ON_Off", stringArgument=arg)]}),
        ], children=[
            obj("Icon", components=[place((0, 0.5), (20, 0), (120, 120), (0, 0.5)),
                                    comp("RawImage", {"texture": "sound_on" if i == 0 else "vibrate_on"})]),
            label("Caption", caption, (1, 0.5), (-10, 0), (200, 60), 40, pivot=(1, 0.5)),
        ]))

    return obj("HUD", components=[canvas(0)], children=[
        obj("TopBar", components=[place((0.5, 1), (0, 0), (1080, 290)), panel_image([0.1, 0.11, 0.14, 0.85])]),
        label("Money", "$20", (0.5, 1), (0, -50), (640, 120), 96, color=GOLD),
        label("IncomeValue", "$1/Coin", (0.5, 1), (0, -180), (500, 70), 48),
        button("MenuButton", "MENU", (0, 1), (30, -60), (170, 170),
               [binding("Menus", "GameMenu"), CLICK], font=44, fill=[0.25, 0.28, 0.34, 1]),
        button("SettingsButton", "", (1, 1), (-30, -60), (170, 170),
               [binding("PressPanel", "Settings"), binding("Systems/Dialogs", "BT_Setting"), CLICK],
               fill=[0.25, 0.28, 0.34, 1],
               children=[obj("Gear", components=[place((0.5, 0.5), (0, 0), (120, 120)),
                                                 comp("Image", {"sprite": "gear"})])]),
        obj("UpgradePanel", components=[place((0.5, 0), (0, 30), (1040, 360)),
                                        panel_image([0.1, 0.11, 0.14, 0.85])],
            children=[upgrade_button("IncomeButton", "INCOME", "Income", 1 / 6),
                      upgrade_button("CountButton", "COUNT", "Count", 3 / 6),
                      upgrade_button("SpeedButton", "SPEED", "Speed", 5 / 6)]),
        # Shown by the panel when money is short; it hides itself again after a moment.
        obj("NotEnough", active=False, components=[
            canvas(5),
            place((0.5, 0), (0, 420), (720, 110)),
            comp("Image", {"color": [0.6, 0.15, 0.12, 0.9]}),
            comp("Animation", {"clips": [{"name": "Hide", "events": [{"time": 1.5, "function": "deactivate"}]}]}),
        ], children=[label("Text", "NOT ENOUGH MONEY", (0.5, 0.5), (0, 0), (700, 90), 52)]),
        # The settings dialog: the panel's image is its backdrop, the dialog holder shows its controls.
        obj("SettingsDialog", active=False, components=[
            canvas(5),
            place((0.5, 0.5), (0, 0), (900, 1180)),
            panel_image([0.06, 0.07, 0.09, 0.95], enabled=False),
        ], children=[label("Title", "SETTINGS", (0.5, 1), (0, -40), (600, 90), 72, pivot=(0.5, 1))]
            + switches + rows),
    ])


def menus():
    dim = [0.05, 0.05, 0.07, 0.92]
    return [
        obj("Menus", components=[comp("Tarnwick.UIManager", {
            "menuCanvas": "MenuCanvas", "endCanvas": "EndCanvas", "lossCanvas": "LossCanvas",
            "rewardCanvas": "RewardCanvas", "market": "MarketCanvas",
            "skinSelect": "MenuCanvas/SkinSelect",
        })]),
        # The menu stays clear of the middle of the screen: the line keeps running behind it.
        obj("MenuCanvas", components=[canvas(1)], children=[
            button("MarketButton", "SHOP", (0.5, 0), (-370, 430), (280, 130),
                   [binding("Menus", "OpenMarketMenu"), CLICK], pivot=(0.5, 0), fill=[0.3, 0.5, 0.25, 1]),
            button("PlayButton", "PLAY", (0.5, 0), (0, 430), (380, 130),
                   [binding("Menus", "Click_Play"), CLICK], font=64, pivot=(0.5, 0), fill=ORANGE),
            obj("SkinSelect", components=[
                place((0.5, 0), (370, 430), (280, 130), (0.5, 0)),
                comp("Dropdown", {"options": ["Steel", "Gold", "Ruby", "Jade"],
                                  "onValueChanged": [binding("Menus", "Click_Skin1")]}),
            ]),
        ]),
        obj("EndCanvas", components=[canvas(2, enabled=False)], children=[
            obj("Backdrop", components=[place((0.5, 0.5), (0, 0), (1080, 1920)), panel_image(dim)]),
            label("Title", "LINE COMPLETE", (0.5, 0.5), (0, 200), (900, 120), 84, color=GOLD),
            button("Continue", "CONTINUE", (0.5, 0.5), (0, -100), (480, 140), [binding("Menus", "GameMenu"), CLICK],
                   fill=ORANGE),
        ]),
        obj("LossCanvas", components=[canvas(2, enabled=False)], children=[
            obj("Backdrop", components=[place((0.5, 0.5), (0, 0), (1080, 1920)), panel_image(dim)]),
            label("Title", "LINE STOPPED", (0.5, 0.5), (0, 200), (900, 120), 84, color=RED),
            button("Revive", "REVIVE", (0.5, 0.5), (0, -100), (480, 140), [binding("Menus", "Click_Revive"), CLICK],
                   fill=[0.3, 0.5, 0.25, 1]),
            button("ToMenu", "MENU", (0.5, 0.5), (0, -280), (480, 140), [binding("Menus", "GameMenu"), CLICK],
                   fill=[0.25, 0.28, 0.34, 1]),
        ]),
        obj("RewardCanvas", components=[canvas(2, enabled=False)], children=[
            obj("Backdrop", components=[place((0.5, 0.5), (0, 0), (1080, 1920)), panel_image(dim)]),
            label("Title", "REWARD", (0.5, 0.5), (0, 200), (900, 120), 84, color=GOLD),
            button("Claim", "CLAIM", (0.5, 0.5), (0, -100), (480, 140),
                   [binding("Menus", "Click_Reward"), binding("Menus", "Click_Play"), CLICK],
                   fill=ORANGE),
        ]),
        obj("MarketCanvas", components=[
            canvas(3, enabled=False),
            comp("Tarnwick.MarketManager", {"marketAvatarData": "Markets/AvatarShop",
                                            "slotTemplate": "#templates/Slot", "holder": "MarketCanvas/Grid"}),
        ], children=[
            obj("Backdrop", components=[place((0.5, 0.5), (0, 0), (1080, 1920)), panel_image(dim)]),
            label("Title", "SHOP", (0.5, 1), (0, -60), (600, 110), 84, color=GOLD, pivot=(0.5, 1)),
            button("AvatarTab", "AVATARS", (0.5, 1), (-260, -200), (440, 120),
                   [binding("MarketCanvas", "Click_AvatarMarket"), CLICK], pivot=(0.5, 1), fill=BLUE),
            button("ItemTab", "STAMPS", (0.5, 1), (260, -200), (440, 120),
                   [binding("Markets/ItemShop", "ChangeMarket"), binding("MarketCanvas", "Click_ItemMarket"), CLICK],
                   pivot=(0.5, 1), fill=BLUE),
            obj("Grid", components=[place((0.5, 0.5), (0, -40), (960, 1100)),
                                    comp("GridLayout", {"cellSize": [300, 200], "spacing": [30, 25], "columns": 3})]),
            button("Close", "CLOSE", (0.5, 0), (0, 80), (480, 140), [binding("Menus", "CloseMarketMenu"), CLICK],
                   pivot=(0.5, 0), fill=[0.25, 0.28, 0.34, 1]),
        ]),
    ]


COIN_ITEM, GEM_ITEM, AD_ITEM = 1, 2, 4


def item(name, sprite, cost_type=0, cost=0):
    d = {"itemName": name, "sprite": sprite}
    if cost_type:
        d["costType"] = cost_type
    if cost:
        d["cost"] = cost
    return d


def markets():
    avatars = [
        item("Apprentice", "avatar_apprentice"),
        item("Foreman", "avatar_foreman", COIN_ITEM, 150),
        item("Engineer", "avatar_engineer", COIN_ITEM, 400),
        item("Inspector", "avatar_inspector", GEM_ITEM, 3),
        item("Night Shift", "avatar_night_shift", AD_ITEM),
        item("Mint Master", "avatar_mint_master", COIN_ITEM, 1200),
        item("Golden Hand", "avatar_golden_hand", GEM_ITEM, 8),
        item("Robot", "avatar_robot", AD_ITEM),
    ]
    stamps = [
        item("Plain Stamp", "stamp_plain"),
        item("Star Stamp", "stamp_star", COIN_ITEM, 100),
        item("Crown Stamp", "stamp_crown", COIN_ITEM, 300),
        item("Gem Stamp", "stamp_gem", GEM_ITEM, 2),
        item("Bonus Stamp", "stamp_bonus", AD_ITEM),
        item("Royal Stamp", "stamp_royal", COIN_ITEM, 900),
        item("Lucky Stamp", "stamp_lucky", GEM_ITEM, 5),
        item("Anvil Stamp", "stamp_anvil", COIN_ITEM, 2500),
        item("Party Stamp", "stamp_party", AD_ITEM),
    ]
    return obj("Markets", children=[
        obj("AvatarShop", components=[comp("Tarnwick.MarketData", {"marketDataName": "Avatar",
                                                                   "marketItemDataes": avatars})]),
        obj("ItemShop", components=[comp("Tarnwick.MarketData", {"marketDataName": "Item",
                                                                 "marketItemDataes": stamps})]),
    ])


def slot_template():
    t = "#templates/Slot"
    return obj("Slot", components=[
        place((0.5, 1), (0, -20), (300, 200), (0.5, 1)),
        comp("Button"),
        comp("Image", {"color": [0.2, 0.22, 0.28, 1]}),
        comp("Tarnwick.MarketItem", {
            "costIcon": [f"{t}/Cost/CoinIcon", f"{t}/Cost/GemIcon"],
            "textCost": f"{t}/Cost/Price",
            "textName": f"{t}/Name",
            "textAdsFree": f"{t}/Ads/AdsText",
            "selected": f"{t}/Selected",
            "select": f"{t}/Select",
            "objCost": f"{t}/Cost",
            "objAds": f"{t}/Ads",
            "imageItem": f"{t}/Picture",
            "sliderAds": f"{t}/Ads/AdsBar",
        }),
        comp("Tarnwick.MarketItemCostLabel", {"item": "#templates/Slot", "label": f"{t}/Cost/Price"}),
    ], children=[
        label("Name", "", (0.5, 1), (0, -8), (280, 42), 32, pivot=(0.5, 1)),
        obj("Picture", components=[place((0.5, 0.5), (0, 14), (76, 76)), comp("Image")]),
        obj("Selected", active=False, children=[label("Mark", "SELECTED", (0.5, 0), (0, 10), (280, 44), 34,
                                                      color=GOLD, pivot=(0.5, 0))]),
        obj("Select", active=False, children=[label("Mark", "SELECT", (0.5, 0), (0, 10), (280, 44), 34,
                                                    pivot=(0.5, 0))]),
        obj("Cost", active=False, children=[
            obj("CoinIcon", active=False, components=[place((0.5, 0), (-50, 12), (40, 40), (0.5, 0)),
                                                      comp("Image", {"sprite": "coin"})]),
            obj("GemIcon", active=False, components=[place((0.5, 0), (-50, 12), (40, 40), (0.5, 0)),
                                                     comp("Image", {"sprite": "gem"})]),
            label("Price", "", (0.5, 0), (30, 10), (120, 44), 36, color=GOLD, pivot=(0.5, 0)),
        ]),
        obj("Ads", active=False, children=[
            label("AdsText", "", (0.5, 0), (0, 22), (280, 50), 26, pivot=(0.5, 0)),
            obj("AdsBar", components=[place((0.5, 0), (0, 6), (200, 14), (0.5, 0)),
                                      comp("Image", {"color": [0.3, 0.8, 0.4, 1]})]),
        ]),
    ])


def templates():
    return [
        coin_template(),
        # Where money is earned: a rising gold dot with the income as its text.
        obj("EarnPopup", components=[
            comp("Tarnwick.EarnMoney", {"rectTransform": "#templates/EarnPopup", "text": "#templates/EarnPopup"}),
            comp("TextLabel", {"text": "+1", "color": [1, 0.85, 0.2, 0], "fontSize": 40}),
        ], children=[part("Dot", (0, 0, 0), (0.12, 0.12, 0.12), GOLD, kind=SPHERE)]),
        # Where the finger touched: a small dot at the camera's near plane that floats up a little.
        obj("TouchPopup", components=[
            shape((0.01, 0.01, 0.01), [1, 0.9, 0.4, 0.9], kind=SPHERE),
            comp("TweenAnimation", {"animationType": 1, "duration": 0.8, "isRelative": True,
                                    "endValue": [0, 0.03, 0]}),
        ]),
        slot_template(),
    ]


def scene():
    sides = [conveyor_side("Left"), conveyor_side("Right")]
    box_a, box_b = "Box_A", "Box_B"
    # The drop trigger's near face sits where a coin's leading edge is when its centre reaches the
    # release point; it spans both sides.
    trigger_depth = 0.25
    trigger_near = RELEASE_Z - COIN_HALF
    drop = obj("DropTrigger", pos=(COLLECTION_AREA[0], RIDE_Y, trigger_near - trigger_depth / 2), components=[
        comp("BoxCollider", {"isTrigger": True, "size": vec(1.1, 0.12, trigger_depth)}),
        comp("CoinCollider"),
    ])
    objects = [
        systems(),
        *ads(),
        camera(),
        press_panel(),
        cutter(),
        feed_stock(),
        obj("Inventory"),
        obj("Conveyor", children=sides),
        drop,
        collection_box(box_a, box_b, COLLECTION_AREA, True),
        collection_box(box_b, box_a, WAITING_SPOT, False),
        box_conveyor(),
        plates(),
        scenery(),
        hud(),
        *menus(),
        markets(),
        hall(),
    ]
    return {"scene": "press", "objects": objects, "templates": templates()}


def to_text(data, width=110):
    """Indented JSON; whatever fits on one line within `width` stays on one line."""
    def dump(value, depth):
        one = json.dumps(value)
        if not isinstance(value, (dict, list)) or not value or 2 * depth + len(one) <= width:
            return one
        inner = "  " * (depth + 1)
        if isinstance(value, dict):
            items = [inner + json.dumps(k) + ": " + dump(v, depth + 1) for k, v in value.items()]
            return "{\n" + ",\n".join(items) + "\n" + "  " * depth + "}"
        items = [inner + dump(v, depth + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + "  " * depth + "]"
    return dump(data, 0) + "\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "scenes", "press.json")
    text = to_text(scene())
    if "--check" in sys.argv[1:]:
        with open(path) as f:
            if f.read() != text:
                print(f"{path} is not what {os.path.basename(__file__)} writes; run it again", file=sys.stderr)
                return 1
        print("up to date")
        return 0
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
