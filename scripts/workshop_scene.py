#!/usr/bin/env python3
"""Writes scenes/workshop.json, the tire workshop scene.

The scene repeats itself a lot (nine rims, six worker slots with five tiers each, six walker
variants with their cut models, four upgrade buttons), so it is generated rather than typed.
The tuning numbers sit together at the top; docs/workshop-scene.md explains them.

    scripts/workshop_scene.py            # rewrites scenes/workshop.json
    scripts/workshop_scene.py --check    # exits 1 when scenes/workshop.json is not up to date
"""

import json
import math
import sys
from pathlib import Path

# --- Tuning (see docs/workshop-scene.md) ---------------------------------------------------------

LEVEL_TARGET_BASE = 10.0  # target growth per level
LEVEL_TARGET_MIN = 4  # random addend of the target, inclusive
LEVEL_TARGET_MAX = 8  # and exclusive
TOWER_HEALTH = 150.0
ENVIRONMENTS = 3

# How hard each rim's tire is to fill: a tier-1 pump adds 100 / toughness points, 99 is full.
RIM_TOUGHNESS = [20, 25, 30, 36, 42, 50, 58, 66, 75]

WORKER_SLOTS = 6
WORKER_TIERS = 6  # models per slot; the highest tier a merge can reach

# Upgrade panel, by index: speed, add worker (the "LENGTH" upgrade), income, merge.
UPGRADE_BASE_PRICES = [300, 150, 100, 250]
UPGRADE_PRICE_STEP = 50

SKIN_PRICES = [0, 750, 2000, 5000]
SKIN_COLORS = [(0.9, 0.93, 0.97, 1), (1.0, 0.62, 0.12, 1), (0.92, 0.22, 0.2, 1), (0.2, 0.85, 0.75, 1)]

TRUCK_SPEED = 14.0  # world units per game second

# Spawn points: name, position (x, z), seconds between spawns, spawn one at start, tutorial kind.
SPAWNERS = [
    ("Spawn_Tutorial", (-2.0, 11.0), 5.0, True, True),
    ("Spawn_Left", (-4.5, 11.5), 10.0, False, False),
    ("Spawn_Right", (0.5, 11.5), 14.0, False, False),
]
ZOMBIE_SPEED = 1.6
ZOMBIE_STOP = 1.5  # stops this far from the tower's centre, inside the bite reach of 2
BLADE_TURN_SECONDS = 3.0  # one turn of the blade arm around the tower
ZOMBIE_VARIANTS = 6

# --- Layout -----------------------------------------------------------------------------------------
# World: y up, the camera looks down the +z axis from behind and above, so +z is up the screen and
# +x to the right. The stand is just below the middle of the screen, the truck road runs up the right
# edge, the tower with its blade arm is above the stand and the walkers come down from the top.

STAND = (-0.8, 0.0, -3.0)
WORKER_RING_RADIUS = 2.2
TRUCK_X = 3.9
TRUCK_START_Z = -14.5  # below the screen
TRUCK_HALF_LENGTH = 1.8
WAIT_Z = STAND[2]  # the truck stops with its centre beside the stand
RESET_Z = 13.0  # above the screen, behind the top bar
TOWER = (-2.0, 0.0, 4.5)

# A three-quarter view: tilted down, turned a little to the left so the sides of the stand, the
# truck and the tower show, with a narrow lens so far things do not shrink much.
CAMERA_PITCH = 58.0
CAMERA_YAW = -8.0
CAMERA_FOV = 32.0
CAMERA_DISTANCE = 46.0
CAMERA_LOOKS_AT = (0.6, 0.0, 0.0)  # the ground point in the middle of the screen

# Screen bands (pixels, bottom-left origin) of the 1080 x 1920 screen.
SCREEN_W, SCREEN_H = 1080, 1920

# --- Building blocks ------------------------------------------------------------------------------


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, tag=None, active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if position is not None:
        t["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        t["rotation"] = [round(v, 4) for v in rotation]
    if scale is not None:
        t["scale"] = [round(v, 4) for v in scale]
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_name, enabled=True, **fields):
    c = {"type": type_name}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def ref(path, component):
    return {"object": path, "component": component}


BOX, SPHERE, CYLINDER, CAPSULE, PLANE, QUAD, TORUS, ROUNDED = range(8)
SOFT, TOON, UNLIT = range(3)
STRIPES, TREAD = 1, 2


def shape(size, color, kind=BOX, shading=SOFT, pattern=0, center=None, swing=None, phase=0.0, cast=True):
    fields = dict(kind=kind, size=[round(v, 4) for v in size], color=list(color))
    if shading != SOFT:
        fields["shading"] = shading
    if pattern:
        fields["pattern"] = pattern
    if center is not None:
        fields["center"] = [round(v, 4) for v in center]
    if swing is not None:
        fields["swing"] = list(swing)
    if phase:
        fields["swingPhase"] = phase
    if not cast:
        fields["castShadows"] = False  # floors only receive shadows
    return comp("Shape", **fields)


def part(name, size, color, kind=BOX, position=None, rotation=None, children=(), **look):
    """A piece of a model: an object that carries only its shape."""
    return obj(name, [shape(size, color, kind, **look)], children, position=position, rotation=rotation)


def particle(color, duration=1.0):
    return comp("ParticleEffect", duration=duration, color=list(color))


def rect(x, y, w, h, anchor=(0, 0), pivot=(0, 0)):
    """A widget's rectangle: by default (x, y) is its bottom-left corner on the screen."""
    return comp("RectPlacement", anchor=list(anchor), pivot=list(pivot), position=[x, y], size=[w, h])


def inner(w, h, ax=0.5, ay=0.5, dx=0, dy=0):
    """A rectangle centred on a point of the parent's rectangle."""
    return comp("RectPlacement", anchor=[ax, ay], pivot=[0.5, 0.5], position=[dx, dy], size=[w, h])


def label(text, size=36, color=(1, 1, 1, 1)):
    return comp("TextLabel", text=text, fontSize=size, color=list(color))


def button(*bindings, interactable=True):
    fields = {"onClick": list(bindings)}
    if not interactable:
        fields["interactable"] = False
    return comp("Button", **fields)


def bind(target, method, **argument):
    b = {"target": target, "method": method}
    b.update(argument)
    return b


def clip(name, keys=(), events=(), wrap=0, speed=1.0, rotation=False, position=True, scale=False):
    c = {"name": name, "wrapMode": wrap}
    if speed != 1.0:
        c["speed"] = speed
    if not position:
        c["animatePosition"] = False
    if rotation:
        c["animateRotation"] = True
    if scale:
        c["animateScale"] = True
    if keys:
        c["keys"] = list(keys)
    if events:
        c["events"] = [{"time": t, "function": f} for t, f in events]
    return c


def key(time, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
    return {"time": time, "position": list(position), "rotation": list(rotation), "scale": list(scale)}


def hide_after(seconds):
    """A clip that hides its object a while after it was shown (dialogs, hints, floating text)."""
    return comp("Animation", clips=[clip("Hide", events=[(seconds, "deactivate")])])


ONCE, LOOP = 0, 1

# --- Colours ----------------------------------------------------------------------------------------

RIM_COLORS = [
    (0.75, 0.75, 0.78, 1), (0.95, 0.78, 0.2, 1), (0.85, 0.3, 0.25, 1), (0.3, 0.55, 0.9, 1),
    (0.35, 0.8, 0.4, 1), (0.7, 0.4, 0.85, 1), (0.95, 0.55, 0.2, 1), (0.2, 0.8, 0.8, 1), (0.95, 0.95, 0.95, 1),
]
TIER_COLORS = [(0.3, 0.6, 0.95, 1), (0.3, 0.85, 0.45, 1), (0.95, 0.8, 0.25, 1), (0.95, 0.45, 0.2, 1),
               (0.8, 0.3, 0.9, 1), (0.95, 0.25, 0.4, 1)]
ZOMBIE_COLORS = [(0.45, 0.7, 0.35, 1), (0.55, 0.4, 0.7, 1), (0.45, 0.55, 0.65, 1), (0.8, 0.55, 0.3, 1),
                 (0.75, 0.3, 0.3, 1), (0.8, 0.8, 0.35, 1)]
RUBBER = (0.2, 0.2, 0.24, 1)
WHITE = (1, 1, 1, 1)
GOLD = (1.0, 0.85, 0.3, 1)

# --- The world --------------------------------------------------------------------------------------


def sound_board():
    sources = [
        # name, field, clip, loop, volume
        ("Music", "Playarea_BG", "music_playarea", True, 0.2),
        ("Click", "BT_Sound", "button_click", False, 1.0),
        ("UpgradeClick", "BT_upgrade_Sound", "upgrade_click", False, 1.0),
        ("ZombieCut", "Zombie_Cut", "zombie_cut_1", False, 1.0),
        ("AddWorker", "add_worker", "worker_add", False, 1.0),
        ("MergeWorker", "merge_worker", "worker_merge", False, 1.0),
        ("TireFull", "tire_fill_done", "tire_full", False, 1.0),
        ("TireFit", "tire_fit", "tire_fit", False, 1.0),
        ("CarStart", "car_start", "truck_engine_1", False, 1.0),
        ("PumpAir", "pump_airfill", "pump_air", True, 0.2),
    ]
    fields = {f: "SoundBoard/" + n for n, f, _, _, _ in sources}
    fields["z_cut_clip"] = [{"name": "zombie_cut_%d" % i, "length": 0.4} for i in (1, 2, 3)]
    fields["car_engine_clip"] = [{"name": "truck_engine_%d" % i, "length": 1.2} for i in (1, 2)]
    children = [
        obj(n, [comp("AudioSource", clip={"name": c, "length": 30.0 if loop else 0.5}, volume=v, loop=loop,
                     playOnAwake=False)])
        for n, _, c, loop, v in sources
    ]
    return obj("SoundBoard", [comp("Sound_Manager", **fields)], children)


def ads():
    # Both survive scene changes. The SDK key and the ad units are deployment settings: they stay at
    # their placeholders here and come from the environment of a build that shows ads.
    return [obj("Ads", [comp("ADS_Manager")]), obj("AdMediation", [comp("Mediation_ADS_Manager")])]


def camera():
    pitch, yaw = math.radians(CAMERA_PITCH), math.radians(CAMERA_YAW)
    forward = (math.cos(pitch) * math.sin(yaw), -math.sin(pitch), math.cos(pitch) * math.cos(yaw))
    position = tuple(c - CAMERA_DISTANCE * f for c, f in zip(CAMERA_LOOKS_AT, forward))
    return obj("Main Camera", [
        comp("Camera", fieldOfView=CAMERA_FOV, nearClipPlane=0.3, farClipPlane=200.0),
        comp("AudioListener"),
        # The shake the gameplay manager restarts: it sets duration and strength, the rest is here.
        comp("TweenAnimation", animationType=0, duration=0.3, strength=[0.2, 0, 0.2], vibrato=12, randomness=90.0,
             fadeOut=True, autoPlay=False),
    ], position=position, rotation=(CAMERA_PITCH, CAMERA_YAW, 0), tag="MainCamera")


# --- Models ---------------------------------------------------------------------------------------
# Everything seen is built from parts: objects that carry only a shape. Cylinders, capsules and
# tori stand along their own y axis; a part's `center` puts its shape below a joint, and `swing`
# moves a limb in time with the clip its figure plays.

SKIN = (0.98, 0.8, 0.64, 1)
DARK = (0.16, 0.16, 0.2, 1)
STEEL = (0.78, 0.8, 0.84, 1)
GLASS = (0.62, 0.85, 0.98, 1)
EYE = (0.08, 0.08, 0.1, 1)


def shade(color, k):
    return tuple(min(1.0, c * k) for c in color[:3]) + (color[3],)


def rim_parts(r, width=0.7):
    """The wheel rim of rim index r inside a tire of diameter 1 standing on its axle (local y):
    a coloured disc, a cap and five nuts on the face that looks down -y (towards the camera)."""
    color = RIM_COLORS[r]
    face = -width / 2 - 0.01
    nuts = [part("Nut_%d" % n, (0.07, 0.04, 0.07), shade(color, 0.6), CYLINDER,
                 position=(0.2 * math.sin(math.radians(72 * n)), face, 0.2 * math.cos(math.radians(72 * n))))
            for n in range(5)]
    return [part("Disc", (0.86, width, 0.86), color, CYLINDER),
            part("Cap", (0.3, 0.12, 0.3), shade(color, 1.25), SPHERE, position=(0, face, 0))] + nuts


def tire_model(name, r, components=(), diameter=3.0, width=1.2, rotation=(90, 0, 0), position=None, active=True):
    """A tire with tread and the rim of index r. Its axle is the object's y axis; the default turn
    stands it up facing the camera, the flat side resting on the ground."""
    rim = obj("Rim", [], rim_parts(r), scale=(diameter * 0.5, width * 0.8, diameter * 0.5))
    return obj(name, list(components) + [shape((diameter, width, diameter), RUBBER, TORUS, pattern=TREAD)], [rim],
               position=position, rotation=rotation, active=active)


def figure(height, shirt, trousers, skin, arms_rotation, arm_swing, arm_phases, leg_swing, eyes=EYE, hat=None,
           toon=False):
    """A person of about `height` standing on the origin, facing +z: head, body, arms and legs."""
    look = dict(shading=TOON) if toon else {}
    k = height / 1.7
    hip, shoulder = 0.66 * k, 1.3 * k
    legs = [obj("Leg%s" % side, [shape((0.21 * k, 0.66 * k, 0.21 * k), trousers, CAPSULE, center=(0, -0.3 * k, 0),
                                       swing=(leg_swing, 0, 0), phase=phase, **look)],
                [part("Shoe", (0.24 * k, 0.13 * k, 0.34 * k), DARK, ROUNDED, position=(0, -0.6 * k, 0.05 * k))],
                position=(x * k, hip, 0))
            for side, x, phase in (("L", -0.13, 0.0), ("R", 0.13, 0.5))]
    arms = [obj("Arm%s" % side, [shape((0.16 * k, 0.62 * k, 0.16 * k), shirt, CAPSULE, center=(0, -0.27 * k, 0),
                                       swing=(arm_swing, 0, 0), phase=phase, **look)],
                [part("Hand", (0.17 * k, 0.17 * k, 0.17 * k), skin, SPHERE, position=(0, -0.58 * k, 0))],
                position=(x * 0.36 * k, shoulder, 0), rotation=(arms_rotation, 0, x * 6))
            for side, x, phase in (("L", -1, arm_phases[0]), ("R", 1, arm_phases[1]))]
    head_y = 1.62 * k
    head = [part("Head", (0.46 * k, 0.46 * k, 0.46 * k), skin, SPHERE, position=(0, head_y, 0), **look),
            part("EyeL", (0.075 * k, 0.09 * k, 0.04 * k), eyes, SPHERE, position=(-0.09 * k, head_y + 0.03 * k, 0.21 * k),
                 shading=UNLIT),
            part("EyeR", (0.075 * k, 0.09 * k, 0.04 * k), eyes, SPHERE, position=(0.09 * k, head_y + 0.03 * k, 0.21 * k),
                 shading=UNLIT)]
    if hat:
        head += [part("Cap", (0.5 * k, 0.24 * k, 0.5 * k), hat, SPHERE, position=(0, head_y + 0.14 * k, 0)),
                 part("Visor", (0.34 * k, 0.05 * k, 0.22 * k), hat, ROUNDED, position=(0, head_y + 0.13 * k, 0.23 * k))]
    body = [part("Body", (0.58 * k, 0.82 * k, 0.42 * k), shirt, CAPSULE, position=(0, 1.0 * k, 0), **look),
            part("Hips", (0.5 * k, 0.26 * k, 0.36 * k), trousers, ROUNDED, position=(0, 0.68 * k, 0))]
    return body + head + arms + legs


def tree(name, x, z, kind):
    if kind == 0:  # a round leafy tree
        return obj(name, [], [
            part("Trunk", (0.35, 1.4, 0.35), (0.55, 0.36, 0.22, 1), CYLINDER, position=(0, 0.7, 0)),
            part("Crown", (1.7, 1.5, 1.7), (0.3, 0.7, 0.3, 1), SPHERE, position=(0, 1.9, 0), shading=TOON),
            part("Crown2", (1.1, 1.0, 1.1), (0.38, 0.78, 0.34, 1), SPHERE, position=(0.35, 2.5, -0.2), shading=TOON),
        ], position=(x, 0, z))
    if kind == 1:  # a cactus with two arms
        green = (0.36, 0.66, 0.36, 1)
        return obj(name, [], [
            part("Stem", (0.5, 2.0, 0.5), green, CAPSULE, position=(0, 1.0, 0), shading=TOON),
            part("ArmL", (0.3, 0.8, 0.3), green, CAPSULE, position=(-0.42, 1.2, 0), shading=TOON),
            part("ArmR", (0.3, 0.7, 0.3), green, CAPSULE, position=(0.42, 1.45, 0), shading=TOON),
            part("Rock", (0.8, 0.4, 0.6), (0.75, 0.6, 0.45, 1), ROUNDED, position=(0.7, 0.2, 0.5)),
        ], position=(x, 0, z))
    pine = (0.2, 0.48, 0.36, 1)
    return obj(name, [], [
        part("Trunk", (0.3, 0.8, 0.3), (0.5, 0.34, 0.22, 1), CYLINDER, position=(0, 0.4, 0)),
        part("Low", (1.6, 0.9, 1.6), pine, SPHERE, position=(0, 1.1, 0), shading=TOON),
        part("Mid", (1.2, 0.8, 1.2), pine, SPHERE, position=(0, 1.7, 0), shading=TOON),
        part("Top", (0.7, 0.7, 0.7), pine, SPHERE, position=(0, 2.25, 0), shading=TOON),
        part("Snow", (0.45, 0.25, 0.45), WHITE, SPHERE, position=(0, 2.55, 0)),
    ], position=(x, 0, z))


def environment():
    grounds = [(0.56, 0.8, 0.44, 1), (0.94, 0.82, 0.58, 1), (0.86, 0.92, 0.97, 1)]
    spots = [(-6.2, -12.0), (-6.8, -7.5), (-6.0, -3.0), (-6.6, 1.5), (-6.2, 6.0), (-5.6, 10.5), (-6.8, 14.0),
             (6.8, -11.0), (6.4, -5.5), (6.9, 0.5), (6.3, 6.5), (6.8, 12.0),
             (-9.5, -4.0), (-10.0, 4.0), (-9.2, 12.0), (-8.0, 18.5), (-3.5, 17.5), (1.5, 18.0), (9.5, 16.5)]
    envs = []
    for i in range(ENVIRONMENTS):
        envs.append(obj("Env_%d" % i, [], [
            part("Yard", (44, 0.5, 70), grounds[i], BOX, position=(0, -0.25, 6), cast=False),
        ] + [tree("Tree_%02d" % n, x, z, i) for n, (x, z) in enumerate(spots)], active=(i == 0)))
    dashes = [part("Dash_%02d" % n, (0.14, 0.02, 1.2), WHITE, BOX, position=(0, 0.045, -16.0 + 3.0 * n), cast=False)
              for n in range(11)]
    road = obj("Road", [], [
        part("Asphalt", (2.8, 0.06, 36), (0.3, 0.31, 0.35, 1), BOX, position=(0, 0.03, 0), cast=False),
        part("KerbL", (0.2, 0.12, 36), (0.92, 0.92, 0.95, 1), ROUNDED, position=(-1.5, 0.06, 0)),
        part("KerbR", (0.2, 0.12, 36), (0.92, 0.92, 0.95, 1), ROUNDED, position=(1.5, 0.06, 0)),
    ] + dashes, position=(TRUCK_X, 0, 0))
    fan_blades = [part("Blade_%d" % b, (0.28, 0.7, 0.05), (0.95, 0.95, 0.98, 1), ROUNDED, position=(0, 0, 0),
                       rotation=(0, 0, 120 * b), center=(0, 0.38, 0)) for b in range(3)]
    props = obj("Props", [], [
        # A ventilator on its post and a spare tire on display: they turn at normal speed only.
        part("FanPost", (0.15, 1.8, 0.15), (0.5, 0.5, 0.55, 1), CYLINDER, position=(-4.3, 0.9, -6.0)),
        obj("Fan", [comp("Rotate_OBJ_Z", Value=6.0), shape((0.22, 0.22, 0.16), (0.9, 0.3, 0.25, 1), SPHERE)],
            fan_blades, position=(-4.3, 1.9, -6.1)),
        obj("SpareTire", [comp("Rotate_OBJ_X", Value=2.0)],
            [tire_model("Tread", 1, diameter=1.2, width=0.4, rotation=(0, 0, 90))], position=(-4.4, 0.7, -1.5)),
        part("SpareStand", (0.5, 0.12, 0.5), (0.5, 0.5, 0.55, 1), ROUNDED, position=(-4.4, 0.06, -1.5)),
        # The moving banner of the workshop, by the road.
        obj("Banner", [comp("Renderer", sharedMaterials=["Materials/Banner"]), comp("Offset_Move", scrollSpeed=0.4),
                       shape((0.1, 0.5, 3.0), WHITE, BOX, pattern=STRIPES)], position=(TRUCK_X - 1.6, 0.6, -7.0)),
        part("BannerPostA", (0.1, 0.9, 0.1), STEEL, CYLINDER, position=(TRUCK_X - 1.6, 0.45, -8.45)),
        part("BannerPostB", (0.1, 0.9, 0.1), STEEL, CYLINDER, position=(TRUCK_X - 1.6, 0.45, -5.55)),
    ])
    ground = obj("Ground", [comp("BoxCollider", size=[14, 0.5, 32])], position=(0, -0.25, 0))
    return [obj("Environment", [], envs), ground, road, props]


def materials():
    return obj("Materials", [], [
        obj("Fade", [comp("Material", color=[1, 1, 1, 1])]),
        obj("Banner", [comp("Material", color=[0.95, 0.85, 0.35, 1])]),
    ], active=False)


def worker_model(t):
    color = TIER_COLORS[t]
    # One figure for every tier (so the tiers share their meshes), bigger and brighter as it rises.
    return obj("Tier_%d" % (t + 1), [], figure(1.7, color, (0.25, 0.32, 0.55, 1), SKIN, -62, 24, (0.75, 0.75), 6,
                                               hat=shade(color, 0.75)),
               position=(0, 0.16, 0), scale=((1 + 0.07 * t) * 1.1,) * 3, active=(t == 0))


def stand():
    rims = [tire_model("Rim_%d" % r, r, [comp("SkinnedMesh", blendShapeNames=["Inflate"], blendShapeWeights=[0.0])])
            for r in range(len(RIM_TOUGHNESS))]
    rim_paths = ["Stand/Tire/TireScale/Rim_%d" % r for r in range(len(RIM_TOUGHNESS))]
    tire = obj("Tire", [], [
        obj("TireScale", [comp("selected_rim_apply", all_rim_obj=rim_paths)], rims, position=(0, 1.6, 0)),
        # The post behind the tire and the axle it turns on.
        obj("PumpPost", [shape((0.3, 1.6, 0.3), (0.5, 0.52, 0.58, 1), CYLINDER)], [
            part("Axle", (0.16, 0.6, 0.16), STEEL, CYLINDER, position=(0, 0.8, -0.3), rotation=(90, 0, 0)),
        ], position=(0, 0.8, 0.85)),
    ])
    platform = obj("Platform", [], [
        part("Deck", (5.6, 0.18, 5.6), (0.98, 0.9, 0.72, 1), CYLINDER, position=(0, 0.09, 0), cast=False),
        part("Edge", (6.0, 0.12, 6.0), (0.95, 0.55, 0.25, 1), CYLINDER, position=(0, 0.06, 0), cast=False),
    ])

    mounts = []
    slots = []
    for i in range(WORKER_SLOTS):
        angle = 360.0 * i / WORKER_SLOTS
        a = math.radians(angle)
        pos = (WORKER_RING_RADIUS * math.sin(a), 0, WORKER_RING_RADIUS * math.cos(a))
        name = "Worker_Slot_%d" % (i + 1)
        slot_path = "Stand/Mount_%d/%s" % (i + 1, name)
        slots.append(slot_path)
        models = [worker_model(t) for t in range(WORKER_TIERS)]
        # The pump handle goes down with the person.
        handle = obj("Handle", [], [
            part("Bar", (0.5, 0.07, 0.07), DARK, ROUNDED, position=(0, 1.05, 0.5)),
            part("Rod", (0.05, 0.5, 0.05), STEEL, CYLINDER, position=(0, 0.8, 0.5)),
        ])
        worker = obj(name, [
            comp("Current_Weapon_Length_Power",
                 All_Weapon=["%s/Person/Tier_%d" % (slot_path, t + 1) for t in range(WORKER_TIERS)],
                 Weapon_ID=1, IS_Default=(i == 0),
                 People_anim_obj=slot_path + "/Person", pipe_anim_obj=slot_path + "/Pipe"),
        ], [
            obj("Person", [comp("Animation", defaultClip="pump", clips=[
                clip("pump", [key(0), key(0.5, (0, -0.18, 0.05)), key(1.0)], wrap=LOOP)])], models + [handle]),
            # Faces the tire: the mount's forward points at the stand's centre. The hose swells as it pumps.
            obj("Pipe", [comp("Animation", defaultClip="pump_pipe", clips=[
                clip("pump_pipe", [key(0, (0, 0.3, 0.62)), key(0.5, (0, 0.3, 0.62), scale=(1, 1, 1.15)),
                                   key(1.0, (0, 0.3, 0.62))], wrap=LOOP, scale=True)]),
                          shape((0.09, 0.09, 0.8), (0.2, 0.2, 0.22, 1), ROUNDED, center=(0, 0, 0.4))],
                position=(0, 0.3, 0.62)),
            obj("MergeFx", [particle(GOLD, 0.6), comp("PEDestoryTimed")], position=(0, 1.2, 0)),
            obj("Pump", [], [
                part("Foot", (0.42, 0.08, 0.32), DARK, ROUNDED, position=(0, 0.2, 0.5)),
                part("Barrel", (0.2, 0.62, 0.2), (0.92, 0.25, 0.25, 1), CYLINDER, position=(0, 0.52, 0.5)),
                part("Gauge", (0.16, 0.16, 0.06), WHITE, CYLINDER, position=(0, 0.62, 0.38), rotation=(90, 0, 0)),
            ]),
        ])
        mounts.append(obj("Mount_%d" % (i + 1), [], [worker], position=pos, rotation=(0, angle + 180.0, 0)))

    fx = obj("Fx", [], [
        obj("Speed", [particle((0.4, 0.8, 1, 1))]), obj("Worker", [particle((0.4, 1, 0.5, 1))]),
        obj("Income", [particle(GOLD)]), obj("Merge", [particle((0.9, 0.5, 1, 1))]),
        obj("Skin", [particle((1, 0.6, 0.8, 1))]), obj("LevelUp", [particle(GOLD, 1.5), comp("PEDestoryTimed")]),
    ], position=(0, 2.5, 0))

    manager = comp("Rotate_OBJ_Y_Knif_Manager", All_Blade_Obj=slots, Tire_Blandshape_Obj=rim_paths[0],
                   Main_Tire_Obj="Stand/Tire", Tire_Move_Animation_Obj="TireCarry", all_Fit_tire_Obj=rim_paths,
                   Tire_power_percentage=[float(p) for p in RIM_TOUGHNESS])
    return obj("Stand", [manager], [tire] + mounts + [fx, platform], position=STAND)


def tire_carry():
    """The full tire's trip from the stand to the waiting truck. Its collider carries the tag the
    truck takes the tire by; the clip hides it again once it has arrived."""
    start = (STAND[0], 1.2, STAND[2])
    end = (TRUCK_X, 1.6, WAIT_Z)
    top = ((start[0] + end[0]) / 2, 3.4, (start[2] + end[2]) / 2)
    rims = [tire_model("Rim_%d" % r, r) for r in range(len(RIM_TOUGHNESS))]
    return obj("TireCarry", [
        comp("Animation", defaultClip="ToTruck", clips=[
            clip("ToTruck", [key(0.0, start, (0, 0, 0)), key(0.6, top, (0, 90, 0)), key(1.1, end, (0, 90, 0))],
                 events=[(1.5, "deactivate")], rotation=True)]),
        comp("BoxCollider", isTrigger=True, size=[1.4, 1.4, 1.4]),
    ], [obj("TireScale", [comp("selected_rim_apply", all_rim_obj=["TireCarry/TireScale/Rim_%d" % r
                                                                 for r in range(len(RIM_TOUGHNESS))])], rims)],
        position=start, tag="NEW_TIRE_FIT", active=False)


def truck_body(name, color, active):
    """A pickup seen from behind and above: low bed at the back for the fitted tire, cab in front."""
    trim = shade(color, 0.7)
    return obj(name, [shape((2.1, 0.6, 3.9), color, ROUNDED, center=(0, -0.35, 0))], [
        part("Cab", (1.95, 1.05, 1.35), color, ROUNDED, position=(0, 0.5, 1.1)),
        part("Windows", (2.0, 0.45, 0.9), GLASS, ROUNDED, position=(0, 0.66, 1.12)),
        part("Windscreen", (1.6, 0.5, 0.06), GLASS, BOX, position=(0, 0.64, 1.79)),
        part("BedL", (0.14, 0.42, 2.2), trim, ROUNDED, position=(-0.98, 0.15, -0.8)),
        part("BedR", (0.14, 0.42, 2.2), trim, ROUNDED, position=(0.98, 0.15, -0.8)),
        part("BedBack", (2.0, 0.42, 0.14), trim, ROUNDED, position=(0, 0.15, -1.86)),
        part("Bumper", (2.1, 0.24, 0.22), DARK, ROUNDED, position=(0, -0.55, 2.0)),
        part("LampL", (0.3, 0.2, 0.08), (1, 0.95, 0.6, 1), ROUNDED, position=(-0.68, -0.28, 1.96), shading=UNLIT),
        part("LampR", (0.3, 0.2, 0.08), (1, 0.95, 0.6, 1), ROUNDED, position=(0.68, -0.28, 1.96), shading=UNLIT),
        part("TailL", (0.26, 0.16, 0.06), (0.95, 0.2, 0.2, 1), ROUNDED, position=(-0.75, -0.3, -1.96), shading=UNLIT),
        part("TailR", (0.26, 0.16, 0.06), (0.95, 0.2, 0.2, 1), ROUNDED, position=(0.75, -0.3, -1.96), shading=UNLIT),
        part("Beacon", (0.3, 0.14, 0.3), (1, 0.6, 0.1, 1), CYLINDER, position=(0, 1.1, 1.1)),
    ], position=(0, 1.1, 0), active=active)


def truck():
    wheels = []
    wheel_paths = []
    for n, (x, z) in enumerate([(-1.0, -1.1), (1.0, -1.1), (-1.0, 1.1), (1.0, 1.1)]):
        path = "Truck/Car_Main/Wheel_%d" % (n + 1)
        wheel_paths.append(path)
        # The wheel's own y axis is its axle (it lies along x); the truck turns it about x as it drives.
        rims = [obj("Rim_%d" % r, [shape((0.5, 0.4, 0.5), RIM_COLORS[r], CYLINDER)],
                    [part("Cap", (0.18, 0.1, 0.18), shade(RIM_COLORS[r], 1.2), SPHERE, position=(0, 0.2, 0))])
                for r in range(len(RIM_TOUGHNESS))]
        wheels.append(obj("Wheel_%d" % (n + 1), [
            comp("Rotate_Y_SubObj_Weapon", Value=9.0),
            comp("selected_rim_apply", all_rim_obj=["%s/Rim_%d" % (path, r) for r in range(len(RIM_TOUGHNESS))]),
            shape((0.85, 0.38, 0.85), RUBBER, TORUS, pattern=TREAD)], rims, position=(x, 0.42, z), rotation=(0, 0, 90)))
    fitted = [tire_model("Fitted_%d" % r, r, diameter=1.5, width=0.5, rotation=(0, 0, 90), position=(0, 1.7, -0.9),
                         active=False)
              for r in range(len(RIM_TOUGHNESS))]
    car_main = obj("Car_Main", [], [
        truck_body("Sub_Truck", (0.95, 0.42, 0.3, 1), True),
        truck_body("Demo_Truck", (0.3, 0.62, 0.95, 1), False),
    ] + wheels)

    return obj("Truck", [
        comp("Car_MovementManager", speed=TRUCK_SPEED, Blank_Tire_Obj="Truck/FittedTires/Fitted_0",
             Sub_Truck_Obj="Truck/Car_Main/Sub_Truck", Demo_truck_obj="Truck/Car_Main/Demo_Truck",
             All_Car_Main_obj="Truck/Car_Main", all_Wheel_rotate_Obj=wheel_paths,
             all_Fit_tire_Obj=["Truck/FittedTires/Fitted_%d" % r for r in range(len(RIM_TOUGHNESS))]),
        comp("BoxCollider", isTrigger=True, center=[0, 1.2, 0], size=[2.0, 1.8, 2 * TRUCK_HALF_LENGTH]),
    ], [car_main, obj("FittedTires", [], fitted)], position=(TRUCK_X, 0, TRUCK_START_Z))


def road_volumes():
    thin = 0.4
    # The truck's front touches the waiting volume when the truck's centre is at WAIT_Z.
    wait_z = WAIT_Z + TRUCK_HALF_LENGTH + thin / 2
    return obj("TruckRoad", [], [
        obj("WaitPoint", [comp("BoxCollider", isTrigger=True, size=[3, 2, thin])], position=(TRUCK_X, 1.2, wait_z),
            tag="Waiting_CAR_POS"),
        obj("ResetPoint", [comp("BoxCollider", isTrigger=True, size=[3, 2, 1])], position=(TRUCK_X, 1.2, RESET_Z),
            tag="VEHICLE_RESET_POS"),
    ])


def tower():
    # One blade arm turns around the tower: a walker is cut on its way in or soon after it reaches the
    # tower, so some bites land but no walker stays for ever.
    blade = obj("BladeArm", [comp("TweenAnimation", animationType=2, duration=BLADE_TURN_SECONDS, ease=0, loops=-1,
                                  endValue=[0, 360, 0])],
                [obj("Blade", [comp("BoxCollider", isTrigger=True, size=[0.3, 0.5, 2.6]),
                               shape((0.34, 0.08, 2.6), (0.9, 0.93, 0.97, 1), ROUNDED)],
                     [part("Edge", (0.06, 0.05, 2.5), (0.55, 0.6, 0.68, 1), ROUNDED, position=(0.16, 0, 0)),
                      part("Tip", (0.3, 0.08, 0.3), (0.9, 0.93, 0.97, 1), CYLINDER, position=(0, 0, 1.3))],
                     position=(0, 0.8, 2.5), tag="BLADE"),
                 part("Arm", (0.16, 0.16, 1.3), (0.35, 0.35, 0.4, 1), ROUNDED, position=(0, 0.8, 0.95)),
                 obj("Hub", [shape((0.5, 0.5, 0.5), (0.4, 0.4, 0.45, 1), CYLINDER)], position=(0, 0.8, 0))])
    stone = (0.82, 0.8, 0.76, 1)
    dark_stone = (0.62, 0.6, 0.58, 1)
    teeth = [part("Merlon_%d" % n, (0.42, 0.42, 0.3), stone, ROUNDED,
                  position=(1.12 * math.sin(math.radians(45 * n)), 2.05, 1.12 * math.cos(math.radians(45 * n))),
                  rotation=(0, 45 * n, 0)) for n in range(8)]
    windows = [part("Window_%d" % n, (0.3, 0.5, 0.12), (0.22, 0.2, 0.28, 1), ROUNDED, position=(x, 0.5, -0.96))
               for n, x in enumerate((-0.45, 0.45))]
    # The blade takes the colour of the selected skin, as the skin's picture in the shop shows it.
    skin_look = comp("Blade_Skin_Look", Blade_Parts=["Tower/BladeArm/Blade", "Tower/BladeArm/Blade/Tip"],
                     Skin_Colors=[list(c) for c in SKIN_COLORS])
    return obj("Tower", [skin_look], [
        obj("TowerBody", [shape((2.0, 3.0, 2.0), stone, CYLINDER)], [
            part("Roof", (2.5, 0.45, 2.5), stone, CYLINDER, position=(0, 1.65, 0)),
            part("Band", (2.1, 0.2, 2.1), dark_stone, TORUS, position=(0, -1.1, 0)),
            part("Door", (0.75, 1.15, 0.2), (0.55, 0.34, 0.2, 1), ROUNDED, position=(0, -0.95, -0.95)),
            part("Pole", (0.08, 1.5, 0.08), STEEL, CYLINDER, position=(0, 2.6, 0)),
            part("Flag", (0.75, 0.45, 0.05), (0.95, 0.3, 0.3, 1), ROUNDED, position=(0.4, 3.1, 0), shading=TOON),
        ] + teeth + windows, position=(0, 1.5, 0)),
        obj("BlastFx", [particle((1, 0.5, 0.15, 1), 1.5)], position=(0, 1.5, 0)),
        blade,
    ], position=TOWER, tag="Player")


def spawners():
    children = []
    for name, (x, z), wait, one_time, tutorial in SPAWNERS:
        children.append(obj(name, [comp("Spawn_Manager", Object_Template="#templates/Zombie", Wait_Time=wait,
                                        IS_OneTime=one_time, IS_Tutorial=tutorial)],
                            position=(x, 0, z), rotation=(0, 180, 0)))
    return obj("Spawners", [], children)


ZOMBIE_SHIRTS = [(0.55, 0.38, 0.6, 1), (0.85, 0.5, 0.3, 1), (0.35, 0.5, 0.75, 1), (0.6, 0.3, 0.3, 1),
                 (0.3, 0.55, 0.45, 1), (0.45, 0.45, 0.5, 1)]


def zombie_template():
    walk = []
    cut = []
    for v in range(ZOMBIE_VARIANTS):
        color = ZOMBIE_COLORS[v]
        height = 1.2 + 0.08 * v
        # Arms held out in front, legs striding in time with the walk clip (the attack swings the arms).
        walk.append(obj("Walk_%d" % v, [
            comp("Animation", defaultClip="Walk", clips=[
                clip("Walk", [key(0, (0, 0, 0)), key(0.25, (0, 0.12, 0)), key(0.5, (0, 0, 0))], wrap=LOOP),
                clip("Attack", [key(0), key(0.35, rotation=(35, 0, 0)), key(0.7)], rotation=True, position=False)]),
        ], figure(1.7, ZOMBIE_SHIRTS[v], shade(ZOMBIE_SHIRTS[v], 0.55), color, -82, 14, (0.0, 0.5), 32,
                  eyes=(1, 0.25, 0.2, 1), toon=True), scale=((height + 0.35) / 1.7,) * 3, active=(v == 0)))
        pieces = []
        for p, (px, py, pz) in enumerate([(0, 1.4, 0), (-0.35, 0.9, 0), (0.35, 0.9, 0)]):
            look = (color, SPHERE) if p == 0 else (ZOMBIE_SHIRTS[v], ROUNDED)
            pieces.append(obj("Piece_%d" % p, [
                comp("RigidBody", mass=1.0, drag=0.5),
                comp("BoxCollider", size=[0.35, 0.35, 0.35]),
                shape((0.35, 0.35, 0.35), look[0], look[1], shading=TOON)], position=(px, py, pz)))
        cut.append(obj("Cut_%d" % v, [
            comp("Break_Blast_Obj", IS_CUT_ZOMBIE=True),
            comp("SkinnedMesh", sharedMaterials=["Materials/Fade"]),
            comp("ColorChange", delay_Time=2.0, duration=1.5, New_fade_Mat="Materials/Fade"),
            shape((0.7, 0.6, 0.45), shade(ZOMBIE_SHIRTS[v], 0.55), ROUNDED, shading=TOON),
        ], pieces, position=(0, 0.4, 0), active=False))
    return obj("Zombie", [
        comp("AI_Zombie", Blood_Effect={"object": "#templates/Zombie/Blood", "component": "ParticleEffect"},
             Base_Income=13.0,
             all_Zombie_Walk=["#templates/Zombie/Walk_%d" % v for v in range(ZOMBIE_VARIANTS)],
             all_Zombie_Cut=["#templates/Zombie/Cut_%d" % v for v in range(ZOMBIE_VARIANTS)]),
        comp("NavAgent", speed=ZOMBIE_SPEED, stoppingDistance=ZOMBIE_STOP),
        comp("BoxCollider", isTrigger=True, center=[0, 1.0, 0], size=[0.8, 1.6, 0.8]),
    ], [obj("Blood", [particle((0.8, 0.1, 0.1, 1), 0.6), comp("PEDestoryTimed")], position=(0, 1.2, 0))]
        + walk + cut)


def managers():
    upgrades = ["UI/Buttons/Upgrades/" + n for n in ("Speed", "AddWorker", "Income", "Merge")]
    return obj("GameManagers", [], [
        obj("Haptics", [comp("HapticController"), comp("VibrationManager")]),
        # The level-start report and the start of the analytics and social SDKs.
        obj("Analytics", [comp("Analytics_LVL_Data_sent_Manager"), comp("Analytics_Init"), comp("Social_init_SDK")]),
        obj("Settings", [
            comp("Sound_Music_Vibrate_Manager", R_sound_Img="Popups/Settings/SoundToggle",
                 R_Vibrate_Img="Popups/Settings/VibrateToggle", S_ON_Img="sound_on", S_Off_Img="sound_off",
                 V_ON_Img="vibrate_on", V_Off_Img="vibrate_off"),
            comp("UI_Manager", Setting_Dialog="Popups/Settings"),
        ]),
        obj("GamePlay", [comp(
            "GamePlayManager", NotEnough_Dialog="Popups/NotEnough", TotalMoneyTXT="UI/HUD/Money",
            Anim_TXT_obj=["UI/HUD/Plus_%d" % i for i in range(1, 5)], TAP_processBar="UI/HUD/TapBar",
            LVL_processBar="UI/HUD/LevelBar", LVL_Target_TXT="UI/HUD/LevelTarget", LVL_Number_TXT="UI/HUD/LevelNumber",
            Base_LVLTarget=LEVEL_TARGET_BASE, MIN_LVL_Target=LEVEL_TARGET_MIN, MAX_LVL_Target=LEVEL_TARGET_MAX,
            LVL_UP_Effect="Stand/Fx/LevelUp", Player_Health_Init=TOWER_HEALTH, P_HealthBar="UI/HUD/TowerBar",
            CAM_1="Main Camera", Tower_Main_Obj="Tower/TowerBody",
            TowerBlast_Particle_Obj="Tower/BlastFx",
            All_Envi_Obj=["Environment/Env_%d" % i for i in range(ENVIRONMENTS)])]),
        obj("Upgrades", [comp(
            "Upgrade_Manage", UPG_Price_TXT=[u + "/Price" for u in upgrades], UPG_LVL_TXT=[u + "/Level" for u in upgrades],
            Base_UPG_Price=UPGRADE_BASE_PRICES, Increase_Val=UPGRADE_PRICE_STEP,
            UPG_Prticle_obj=["Stand/Fx/" + n for n in ("Speed", "Worker", "Income", "Merge")],
            BTN_AddBlade="UI/Buttons/Upgrades/AddWorker", BTN_MergeBlade="UI/Buttons/Upgrades/Merge")]),
        obj("SkinShop", [comp(
            "Purchase_Script", Item_RawImg=["UI/Buttons/Shop/Skin_%d" % n for n in range(1, 5)],
            All_Skin_Img=["skin_%d" % n for n in range(1, 5)],
            Selected_Glow_Obj=["UI/Buttons/Shop/Skin_%d/Glow" % n for n in range(1, 5)],
            Not_Enough_Can="Popups/NotEnough", Buy_BTN_Obj="UI/Buttons/Shop/Buy", BuyPrice_TXT="UI/Buttons/Shop/Buy/Price",
            BuyPrice_Value_SKIN=SKIN_PRICES, Particle_Obj="Stand/Fx/Skin")]),
    ])


# --- The screen ---------------------------------------------------------------------------------------


def tap_layer():
    # Under every other widget: a tap that no button takes speeds the game up.
    return obj("TapLayer", [comp("Canvas", sortingOrder=0)], [
        obj("TapButton", [rect(0, 0, SCREEN_W, SCREEN_H), button(bind("GameManagers/GamePlay", "BT_Tap_To_Speed_Inc"))]),
    ])


def hud():
    top = SCREEN_H
    bar_w = 330
    children = [
        # A dark band behind the top of the screen, so that the numbers read over the world.
        obj("TopBar", [rect(0, top - 300, SCREEN_W, 300), comp("Image", color=[0.08, 0.09, 0.12, 0.55])]),
        obj("MoneyIcon", [rect(24, top - 145, 80, 80), comp("Image", sprite="cash")]),
        obj("Money", [rect(100, top - 150, 300, 90), label("300", 64)]),
        obj("LevelCaption", [rect(390, top - 100, 300, 60), label("LEVEL", 34, (0.85, 0.85, 0.9, 1))]),
        obj("LevelNumber", [rect(390, top - 170, 300, 80), label("1", 72)]),
        obj("LevelBar", [rect(290, top - 225, 500, 40), comp("Image", sprite="bar_level", color=[0.35, 0.85, 0.4, 1])]),
        obj("LevelTarget", [rect(290, top - 225, 500, 40), label("0/0", 32)]),
        obj("TowerCaption", [rect(20, top - 280, 180, 40), label("TOWER", 28, (0.9, 0.7, 0.7, 1))]),
        obj("TowerBar", [rect(200, top - 275, bar_w, 30), comp("Image", sprite="bar_health", color=[0.9, 0.3, 0.3, 1])]),
        obj("TapCaption", [rect(560, top - 280, 180, 40), label("BOOST", 28, (0.95, 0.9, 0.6, 1))]),
        obj("TapBar", [rect(740, top - 275, bar_w, 30),
                       comp("Image", sprite="bar_boost", color=[1.0, 0.8, 0.25, 1], fillAmount=0.0)]),
    ]
    # The floating "+" labels, shown in turn under the money; each hides itself after a moment.
    for i in range(4):
        children.append(obj("Plus_%d" % (i + 1), [rect(110 + 40 * i, top - 340 - 45 * i, 260, 60), label("+0", 44, GOLD),
                                                  hide_after(0.9), comp("MoneyAnim")], active=False))
    return obj("HUD", [], children)


def upgrade_buttons():
    specs = [
        # Deep colours, so that white titles and gold prices read on them.
        ("Speed", "SPEED", "BT_UPGRADE_Speed", (0.12, 0.33, 0.72, 1)),
        ("AddWorker", "ADD WORKER", "BT_UPG_AddBlade", (0.1, 0.42, 0.2, 1)),
        ("Income", "INCOME", "BT_UPGRADE_Income", (0.62, 0.2, 0.12, 1)),
        ("Merge", "MERGE", "BT_UPG_MERGE_Blade", (0.45, 0.2, 0.62, 1)),
    ]
    w, h, gap, y = 250, 230, 16, 20
    children = []
    for i, (name, title, method, color) in enumerate(specs):
        x = gap + i * (w + gap)
        children.append(obj(name, [
            rect(x, y, w, h), comp("Image", sprite="button", color=list(color), raycastTarget=True),
            button(bind("GameManagers/Upgrades", method)),
        ], [
            obj("Title", [inner(w, 60, ay=0.8), label(title, 34)]),
            obj("Price", [inner(w, 60, ay=0.5), label("$0", 44, GOLD)]),
            obj("Level", [inner(w, 50, ay=0.2), label("LVL 1", 30)]),
        ]))
    return obj("Upgrades", [], children)


def skin_shop():
    children = []
    x0, y, size, gap = 16, 280, 130, 14
    for n in range(1, 5):
        x = x0 + (n - 1) * (size + gap)
        children.append(obj("Skin_%d" % n, [
            rect(x, y, size, size), comp("RawImage", texture="skin_%d" % n, raycastTarget=True),
            button(bind("GameManagers/SkinShop", "BT_Item_Select", intArgument=n)),
        ], [obj("Glow", [inner(size + 16, size + 16), comp("Image", sprite="glow", color=[1, 0.9, 0.3, 0.6])],
                active=(n == 1))]))
    # The price sits on the buy button and hides with it: an owned skin shows no price.
    children.append(obj("Buy", [rect(620, y, 440, size), comp("Image", sprite="button", color=[0.1, 0.42, 0.2, 1]),
                                button(bind("GameManagers/SkinShop", "BT_Knifobj_Purchase_Click"))],
                        [obj("Caption", [inner(180, 60, ax=0.22), label("BUY", 44)]),
                         obj("PriceIcon", [inner(50, 50, ax=0.5)]+[comp("Image", sprite="cash")]),
                         obj("Price", [inner(170, size, ax=0.78), label("0", 44, GOLD)])], active=False))
    return obj("Shop", [], children)


def ui():
    settings_button = obj("SettingsButton", [
        rect(SCREEN_W - 120, SCREEN_H - 130, 100, 100), comp("Image", sprite="gear", color=[0.8, 0.8, 0.85, 1]),
        button(bind("GameManagers/Settings", "BT_Setting"), bind("SoundBoard", "BT_CLICK_Sound"))])
    return obj("UI", [comp("Canvas", sortingOrder=1)], [
        hud(),
        obj("Buttons", [], [upgrade_buttons(), skin_shop(), settings_button]),
    ])


def popups():
    cx = SCREEN_W / 2
    # The dialog's panel takes the touches on it: nothing under an open dialog is pressed. Both
    # dialogs open below the tower (its drum spans about y 1190 to 1470 on this screen), so that an
    # open dialog never cuts the tower down to its battlements.
    settings = obj("Settings", [rect(190, 420, 700, 640),
                                comp("Image", sprite="panel", color=[0.15, 0.16, 0.2, 0.95], raycastTarget=True)], [
        obj("Title", [inner(600, 80, ay=0.88), label("SETTINGS", 56)]),
        obj("SoundToggle", [inner(200, 200, ax=0.28, ay=0.55), comp("RawImage", texture="sound_on", raycastTarget=True),
                            button(bind("GameManagers/Settings", "Sound_Music_ON_Off", stringArgument="SOUND"))]),
        obj("VibrateToggle", [inner(200, 200, ax=0.72, ay=0.55),
                              comp("RawImage", texture="vibrate_on", raycastTarget=True),
                              button(bind("GameManagers/Settings", "Sound_Music_ON_Off", stringArgument="VIBRATE"))]),
        obj("Close", [inner(300, 100, ay=0.15), comp("Image", sprite="button", color=[0.72, 0.2, 0.2, 1]),
                      button(bind("GameManagers/Settings", "BT_Setting"))],
            [obj("Caption", [inner(300, 80), label("CLOSE", 44)])]),
        # For testing the economy by hand; switched on in the editor, never in a shipped game.
        obj("TestCoins", [inner(300, 80, ax=0.5, ay=0.32), button(bind("GameManagers/GamePlay", "BT_TEST_Coin_BTN"))],
            [obj("Caption", [inner(300, 80), label("+10000", 36)])], active=False),
    ], active=False)
    not_enough = obj("NotEnough", [rect(cx - 320, 1030, 640, 150), comp("Image", sprite="panel", color=[0.5, 0.12, 0.12, 0.9]),
                                   hide_after(1.5)],
                     [obj("Text", [inner(620, 120), label("Not enough money!", 52)])], active=False)
    tap_hint = obj("TapHint", [hide_after(5.0)], [
        obj("Text", [rect(cx - 400, 1100, 800, 100), label("TAP TAP to speed up!", 64, GOLD)]),
        obj("Hand", [rect(cx - 80, 900, 160, 160), comp("RawImage", texture="hand_0"),
                     comp("GIF_Animation", All_Img=["hand_0", "hand_1", "hand_2", "hand_1"])]),
    ], active=False)
    upgrade_hint = obj("UpgradeHint", [hide_after(6.0)], [
        obj("Text", [rect(cx - 450, 560, 900, 90), label("Spend your money on upgrades!", 52, GOLD)]),
        obj("Arrow", [rect(cx - 50, 440, 100, 110), comp("RawImage", texture="arrow_down")]),
    ], active=False)
    # The dialogs come last: they draw over the introduction's hints.
    return obj("Popups", [comp("Canvas", sortingOrder=2)], [tap_hint, upgrade_hint, not_enough, settings])


def tutorial():
    return obj("Tutorial", [comp("Tutorial_Manager", UI_Button_Obj="UI/Buttons", UI_TAP_TAP_Icon="Popups/TapHint",
                                 Tutorial_Zombie_Obj="Spawners/Spawn_Tutorial", LEVEL_Zombie_Obj="Spawners",
                                 UI_TAP_TAP_Icon_UPG="Popups/UpgradeHint")])


def scene():
    objects = [sound_board()] + ads() + [camera(), materials()] + environment() + [
        managers(), stand(), tire_carry(), truck(), road_volumes(), tower(), spawners(),
        tap_layer(), ui(), popups(), tutorial(),
    ]
    return {"scene": "workshop", "objects": objects, "templates": [zombie_template()]}


def main():
    out = Path(__file__).resolve().parent.parent / "scenes" / "workshop.json"
    text = json.dumps(scene(), indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        if not out.exists() or out.read_text() != text:
            print("%s is not up to date: run scripts/workshop_scene.py" % out, file=sys.stderr)
            return 1
        return 0
    out.parent.mkdir(exist_ok=True)
    out.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
