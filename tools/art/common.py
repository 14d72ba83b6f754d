# Shared helpers for the model scripts: parts, armature, actions, .glb export and the preview.
"""Imported by the Blender scripts in tools/art/ (run with blender -b --factory-startup --python).

Orientation: a model is built in Blender's Z-up space facing -Y, with its feet on z = 0. The glTF
exporter turns Blender (x, y, z) into glTF (x, z, -y), so in the game the model stands on y = 0 and
faces +z, its right hand at -x. Rotations in poses are given in degrees about the armature's own
axes (Blender space): about +X tips whatever points up forward (towards -Y) and swings whatever
hangs down backwards.

Colours come from the palette texture (palette.py): every face of a part samples the middle of one
colour's 2 x 2 texel square, so the UVs of a face are all equal. Parts are closed convex solids
with flat shading; each face is wound outwards from the part's middle, so Blender's normal fix-up
has nothing to flip. Every vertex follows one bone (rigid parts), well within two bones a vertex.

A character's file holds two meshes skinned to the one armature: "<Name>Mesh", the full model, and
"<Name>Mesh_LOD1", a light one (about 200 triangles) drawn far from the camera. The builders run
twice, the second time into LightParts: fewer tube segments and ball faces, no part smaller than
LIGHT_SMALLEST, no part a builder marks detail=True. A builder that merges parts for the light
mesh asks `p.light`.
"""
import json
import math
import os
import struct
import sys

import bpy
from mathutils import Euler, Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)
import palette  # noqa: E402

MODELS = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "Resources", "Models"))
FPS = 24


def clear_scene():
    """An empty file: the exporter writes every action the file holds, so each model starts here."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    for block in (bpy.data.actions, bpy.data.meshes, bpy.data.armatures, bpy.data.materials,
                  bpy.data.images, bpy.data.objects):
        for item in list(block):
            block.remove(item)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    return scene


LIGHT_SUFFIX = "Mesh_LOD1"
LIGHT_SMALLEST = 0.08  # metres: the light mesh leaves out parts whose largest extent is below this
LIGHT_MAX_TRIANGLES = 260


class Parts:
    """Collects the parts of one mesh: vertices, faces with their palette colour, and the bone
    each vertex follows. Every part takes detail=True when the light mesh leaves it out; the full
    mesh keeps it."""

    light = False

    def __init__(self):
        self.verts = []
        self.faces = []
        self.colours = []
        self.bones = []

    def _add(self, verts, faces, colour, bone):
        palette.uv(colour)  # an unknown colour name fails here, naming it
        base = len(self.verts)
        middle = sum((Vector(v) for v in verts), Vector()) / len(verts)
        for face in faces:
            pts = [Vector(verts[i]) for i in face]
            normal = Vector()
            for i, p in enumerate(pts):
                q = pts[(i + 1) % len(pts)]
                normal += Vector(((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x),
                                  (p.x - q.x) * (p.y + q.y)))
            centre = sum(pts, Vector()) / len(pts)
            if normal.dot(centre - middle) < 0:
                face = list(reversed(face))
            self.faces.append([base + i for i in face])
            self.colours.append(colour)
        self.verts.extend(Vector(v) for v in verts)
        self.bones.extend([bone] * len(verts))

    def box(self, centre, size, colour, bone, top=(1.0, 1.0), shift=(0.0, 0.0), turn=0.0,
            detail=False):
        """A box; top scales the upper face in x and y (a taper) and shift moves it (a lean); turn
        (degrees) spins the whole box about the upright through its centre, counter-clockwise seen
        from above."""
        if self._left_out(max(size), detail):
            return
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        verts = []
        for z, sx, sy, dx, dy in ((-hz, 1, 1, 0, 0), (hz, top[0], top[1], shift[0], shift[1])):
            for x, y in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                verts.append((cx + dx + x * hx * sx, cy + dy + y * hy * sy, cz + z))
        if turn:
            c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
            verts = [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c, z)
                     for x, y, z in verts]
        faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        self._add(verts, faces, colour, bone)

    def solid(self, verts, faces, colour, bone):
        """A closed solid from its corners and its faces (corner indices in order round each face,
        either way round: each is wound outwards from the solid's middle). colour is one name or a
        list of one name a face."""
        colours = [colour] * len(faces) if isinstance(colour, str) else list(colour)
        if len(colours) != len(faces):
            raise ValueError("solid: %d faces but %d colours" % (len(faces), len(colours)))
        start = len(self.faces)
        self._add(verts, faces, colours[0], bone)
        for i, name in enumerate(colours):
            palette.uv(name)
            self.colours[start + i] = name

    def cone(self, base, tip, radius, colour, bone, segments=6):
        """A closed cone (a pyramid of `segments` sides) from the middle of its base to its tip."""
        a, b = Vector(base), Vector(tip)
        axis = (b - a).normalized()
        side = axis.orthogonal().normalized()
        other = axis.cross(side)
        verts = [a + (side * math.cos(t) + other * math.sin(t)) * radius
                 for t in (2 * math.pi * (i + 0.5) / segments for i in range(segments))]
        verts.append(b)
        faces = [tuple(range(segments))]
        faces += [(i, (i + 1) % segments, segments) for i in range(segments)]
        self._add(verts, faces, colour, bone)

    def tube(self, a, b, ra, rb, colour, bone, segments=6, detail=False):
        """A closed tapered cylinder from a to b (radii ra at a, rb at b)."""
        a, b = Vector(a), Vector(b)
        if self._left_out(max((b - a).length, 2 * ra, 2 * rb), detail):
            return
        segments = self._segments(segments)
        axis = (b - a).normalized()
        side = axis.orthogonal().normalized()
        other = axis.cross(side)
        verts = []
        for end, r in ((a, ra), (b, rb)):
            for i in range(segments):
                t = 2 * math.pi * (i + 0.5) / segments
                verts.append(end + (side * math.cos(t) + other * math.sin(t)) * r)
        n = segments
        faces = [tuple(range(n)), tuple(range(n, 2 * n))]
        faces += [(i, (i + 1) % n, n + (i + 1) % n, n + i) for i in range(n)]
        self._add(verts, faces, colour, bone)

    def ball(self, centre, radii, colour, bone, segments=8, rings=5, detail=False):
        """A closed ellipsoid of segments x rings faces (triangles at the poles)."""
        if self._left_out(2 * max(radii), detail):
            return
        segments, rings = self._ball_faces(segments, rings)
        c = Vector(centre)
        verts = [c + Vector((0, 0, -radii[2]))]
        for r in range(1, rings):
            phi = math.pi * r / rings - math.pi / 2
            for s in range(segments):
                t = 2 * math.pi * s / segments
                verts.append(c + Vector((math.cos(phi) * math.cos(t) * radii[0],
                                         math.cos(phi) * math.sin(t) * radii[1],
                                         math.sin(phi) * radii[2])))
        verts.append(c + Vector((0, 0, radii[2])))
        top = len(verts) - 1
        faces = [(0, 1 + (s + 1) % segments, 1 + s) for s in range(segments)]
        for r in range(rings - 2):
            row, nxt = 1 + r * segments, 1 + (r + 1) * segments
            faces += [(row + s, row + (s + 1) % segments, nxt + (s + 1) % segments, nxt + s)
                      for s in range(segments)]
        last = 1 + (rings - 2) * segments
        faces += [(last + s, last + (s + 1) % segments, top) for s in range(segments)]
        self._add(verts, faces, colour, bone)

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)

    # The full mesh keeps every part as given.
    def _left_out(self, extent, detail):
        return False

    def _segments(self, segments):
        return segments

    def _ball_faces(self, segments, rings):
        return segments, rings


class LightParts(Parts):
    """The parts of the light mesh: tubes of at most 4 segments, balls of at most 6 x 3 faces, and
    neither the parts marked detail nor those smaller than LIGHT_SMALLEST."""

    light = True

    def _left_out(self, extent, detail):
        return detail or extent < LIGHT_SMALLEST

    def _segments(self, segments):
        return min(segments, 4)

    def _ball_faces(self, segments, rings):
        return min(segments, 6), min(rings, 3)


def palette_material():
    """The one material: the palette texture, nearest filtering, single-sided."""
    mat = bpy.data.materials.new("Palette")
    mat.use_nodes = True
    mat.use_backface_culling = True
    nodes = mat.node_tree.nodes
    bsdf = nodes.get("Principled BSDF")
    bsdf.inputs["Roughness"].default_value = 0.9
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = bpy.data.images.load(os.path.join(MODELS, "Palette.png"))
    tex.interpolation = "Closest"
    mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return mat


def make_armature(name, bones):
    """bones: (name, head, tail, parent name or None), parents first."""
    data = bpy.data.armatures.new(name + "Armature")
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    for bone_name, head, tail, parent in bones:
        eb = data.edit_bones.new(bone_name)
        eb.head, eb.tail = Vector(head), Vector(tail)
        eb.use_connect = False
        if parent:
            eb.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in obj.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return obj


def palette_mesh(name, parts, origin=Vector()):
    """The parts as one flat-shaded mesh (vertices less `origin`), each face coloured from the
    palette; every mesh of the file shares the one palette material."""
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([tuple(v - origin) for v in parts.verts], [], parts.faces)
    mesh.update()
    layer = mesh.uv_layers.new(name="UVMap")
    for poly, colour in zip(mesh.polygons, parts.colours):
        u, v = palette.uv(colour)
        poly.use_smooth = False
        for li in poly.loop_indices:
            layer.data[li].uv = (u, v)
    mesh.materials.append(bpy.data.materials.get("Palette") or palette_material())
    return mesh


def build_mesh(name, parts, armature, suffix="Mesh"):
    """One flat-shaded mesh object "<name><suffix>" of the parts, skinned to the armature by
    vertex groups; every mesh of the file shares the one palette material."""
    mesh = palette_mesh(name + suffix, parts)
    obj = bpy.data.objects.new(name + suffix, mesh)
    bpy.context.scene.collection.objects.link(obj)
    names = {b.name for b in armature.data.bones}
    groups = {}
    for i, bone in enumerate(parts.bones):
        if bone not in names:
            raise KeyError("%s%s: a part follows bone '%s', which the armature lacks"
                           % (name, suffix, bone))
        if bone not in groups:
            groups[bone] = obj.vertex_groups.new(name=bone)
        groups[bone].add([i], 1.0, "REPLACE")
    obj.parent = armature
    mod = obj.modifiers.new("Armature", "ARMATURE")
    mod.object = armature
    return obj


class Actions:
    """Keyframes whole poses: every key sets every bone, so a bone left out is at rest."""

    def __init__(self, armature):
        self.arm = armature
        armature.animation_data_create()
        self.rest = {b.name: b.matrix_local.to_3x3() for b in armature.data.bones}
        self.lengths = {}

    def action(self, name, keys, loop=False):
        """keys: [(frame, {bone: (rx, ry, rz) degrees}, {bone: (x, y, z) offset})]; a looping
        action repeats its first pose at the end so that the cycle closes."""
        act = bpy.data.actions.new(name)
        act.use_fake_user = True
        self.arm.animation_data.action = act
        if loop:
            last = keys[-1][0] + (keys[-1][0] - keys[-2][0] if len(keys) > 1 else 1)
            keys = list(keys) + [(last, keys[0][1], keys[0][2] if len(keys[0]) > 2 else {})]
        for key in keys:
            frame, rots = key[0], key[1]
            locs = key[2] if len(key) > 2 else {}
            unknown = sorted((set(rots) | set(locs)) - set(self.rest))
            if unknown:
                raise KeyError("action %s, frame %s: no bones named %s" % (name, frame, unknown))
            for pb in self.arm.pose.bones:
                rest = self.rest[pb.name]
                deg = rots.get(pb.name, (0, 0, 0))
                world = Euler([math.radians(d) for d in deg], "XYZ").to_matrix()
                pb.rotation_quaternion = (rest.inverted() @ world @ rest).to_quaternion()
                pb.location = rest.inverted() @ Vector(locs.get(pb.name, (0, 0, 0)))
                pb.keyframe_insert("rotation_quaternion", frame=frame, group=pb.name)
                pb.keyframe_insert("location", frame=frame, group=pb.name)
        track = self.arm.animation_data.nla_tracks.new()
        track.name = name
        track.strips.new(name, int(keys[0][0]), act)
        track.mute = True
        self.arm.animation_data.action = None
        self.lengths[name] = (keys[-1][0] - keys[0][0]) / FPS
        return act


def export_glb(name):
    path = os.path.join(MODELS, name + ".glb")
    for pb in bpy.data.objects[name].pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=False,
        export_texcoords=True, export_normals=True, export_colors=False,
        export_materials="EXPORT", export_skins=True, export_animations=True,
        export_frame_range=False, export_nla_strips=True, export_force_sampling=True,
        export_optimize_animation_size=True,
        export_def_bones=False, export_cameras=False, export_lights=False)
    return path


def read_glb_report(path):
    """Reads the written file back (its JSON chunk) and reports what the game will get."""
    with open(path, "rb") as f:
        data = f.read()
    length = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + length])
    acc = doc["accessors"]
    tris = 0
    meshes = {}
    lo, hi = [1e9] * 3, [-1e9] * 3
    for mesh in doc["meshes"]:
        for prim in mesh["primitives"]:
            count = acc[prim["indices"]]["count"] // 3
            tris += count
            meshes[mesh.get("name", "")] = meshes.get(mesh.get("name", ""), 0) + count
            pos = acc[prim["attributes"]["POSITION"]]
            lo = [min(a, b) for a, b in zip(lo, pos["min"])]
            hi = [max(a, b) for a, b in zip(hi, pos["max"])]
    bones = sum(len(s["joints"]) for s in doc.get("skins", []))
    # The node drawing each mesh, and whether it is skinned.
    nodes = {n["name"]: {"mesh": doc["meshes"][n["mesh"]].get("name", ""), "skin": n.get("skin")}
             for n in doc["nodes"] if "mesh" in n}
    anims = {}
    names = []
    for anim in doc.get("animations", []):
        names.append(anim["name"])
        anims[anim["name"]] = max(acc[s["input"]]["max"][0] for s in anim["samplers"])
    report = {"file": os.path.basename(path), "bytes": len(data), "triangles": tris,
              "meshes": meshes, "mesh_nodes": nodes, "skins": len(doc.get("skins", [])),
              "bones": bones, "animations": anims, "animation_list": names,
              "bounds_min": [round(v, 3) for v in lo], "bounds_max": [round(v, 3) for v in hi]}
    print("glb:", json.dumps(report))
    return report


def use_workbench(scene, camera, shadows, outline):
    """Renders through `camera` with the Workbench engine, studio light and the palette's texture."""
    scene.camera = camera
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "TEXTURE"
    scene.display.shading.show_shadows = shadows
    scene.display.shading.show_object_outline = outline


def render_preview(name, distance=6.0, azimuth=30.0, target_z=0.8, ground_z=0.0):
    """A 512 x 512 Workbench picture on a dark ground, looking 58 degrees down like the game's
    camera, from azimuth degrees to the model's right of straight in front. It shows the full
    mesh; the light one is hidden.

    With ART_POSES set (a folder), it also renders a picture of each action's first, middle and
    last frame there, to look the motion over; with ART_LIGHT set (a folder), a picture of the
    light mesh alone there. Those pictures are not kept in the project. The dark ground lies at
    ground_z (a model that does not stand on the ground is shown whole above it)."""
    light = bpy.data.objects.get(name + LIGHT_SUFFIX)
    if light is not None:
        light.hide_render = True
    scene = bpy.context.scene
    bpy.ops.mesh.primitive_plane_add(size=40, location=(0, 0, ground_z))
    ground = bpy.context.active_object
    ground_mat = bpy.data.materials.new("Ground")
    ground_mat.diffuse_color = (0.05, 0.07, 0.05, 1)
    ground.data.materials.append(ground_mat)
    pitch = math.radians(58)
    az = math.radians(azimuth)
    horizontal = distance * math.cos(pitch)
    cam_pos = Vector((-math.sin(az) * horizontal, -math.cos(az) * horizontal,
                      target_z + distance * math.sin(pitch)))
    cam_data = bpy.data.cameras.new("Preview")
    cam_data.lens = 50
    cam = bpy.data.objects.new("Preview", cam_data)
    scene.collection.objects.link(cam)
    cam.location = cam_pos
    direction = Vector((0, 0, target_z)) - cam_pos
    cam.rotation_euler = direction.to_track_quat("-Z", "Y").to_euler()
    use_workbench(scene, cam, shadows=True, outline=False)
    if scene.world is None:
        scene.world = bpy.data.worlds.new("Night")
    scene.world.color = (0.03, 0.04, 0.07)
    scene.render.resolution_x = scene.render.resolution_y = 512
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    # No render time or date in the file: remaking an unchanged model leaves its preview unchanged.
    for flag in dir(scene.render):
        if flag.startswith("use_stamp"):
            setattr(scene.render, flag, False)
    path = os.path.join(MODELS, name + ".preview.png")
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    poses = os.environ.get("ART_POSES")
    if poses and name in bpy.data.objects and bpy.data.objects[name].type == "ARMATURE":
        render_poses(name, poses)
    light_folder = os.environ.get("ART_LIGHT")
    if light_folder and light is not None:
        full = bpy.data.objects[name + "Mesh"]
        full.hide_render, light.hide_render = True, False
        scene.render.filepath = os.path.join(light_folder, name + LIGHT_SUFFIX + ".png")
        bpy.ops.render.render(write_still=True)
        if poses:
            render_poses(name, light_folder)
        full.hide_render, light.hide_render = False, True
    return path


def render_poses(name, folder):
    arm = bpy.data.objects[name]
    scene = bpy.context.scene
    for track in arm.animation_data.nla_tracks:
        act = track.strips[0].action
        arm.animation_data.action = act
        start, end = (int(f) for f in act.frame_range)
        for frame in (start, (start + end) // 2, end):
            scene.frame_set(frame)
            scene.render.filepath = os.path.join(folder, "%s_%s_%02d.png" % (name, act.name, frame))
            bpy.ops.render.render(write_still=True)
    arm.animation_data.action = None


def render_icon(name, path, objects, azimuth=35.0, elevation=45.0, size=128, margin=0.05):
    """A size x size shop picture of `objects` (the model's node objects) on a transparent
    background: Workbench in bright studio light, seen from `elevation` degrees above and azimuth
    degrees to the model's right of straight in front, through an orthographic camera fitted so
    that the model fills the frame (`margin` is the free border, a fraction of the frame). Every
    other object is left out of the picture. Writes the PNG at `path` (folders made as needed)."""
    scene = bpy.context.scene
    shown = set(o.name for o in objects)
    hidden = [o for o in scene.objects if o.name not in shown and not o.hide_render]
    for o in hidden:
        o.hide_render = True
    az, el = math.radians(azimuth), math.radians(elevation)
    # From the camera towards the model, and the picture's right and up directions.
    view = Vector((math.sin(az) * math.cos(el), math.cos(az) * math.cos(el), -math.sin(el)))
    right = view.cross(Vector((0, 0, 1))).normalized()
    up = right.cross(view).normalized()
    points = [o.matrix_world @ v.co for o in objects if o.type == "MESH" for v in o.data.vertices]
    xs, ys, ds = ([p.dot(axis) for p in points] for axis in (right, up, view))
    centre = right * (min(xs) + max(xs)) / 2 + up * (min(ys) + max(ys)) / 2
    cam_data = bpy.data.cameras.new(name + "Icon")
    cam_data.type = "ORTHO"
    cam_data.ortho_scale = max(max(xs) - min(xs), max(ys) - min(ys)) / (1 - 2 * margin)
    cam_data.clip_start = 0.01
    cam_data.clip_end = (max(ds) - min(ds)) + 2.0
    cam = bpy.data.objects.new(name + "Icon", cam_data)
    scene.collection.objects.link(cam)
    cam.location = centre + view * (min(ds) - 1.0)
    cam.rotation_euler = view.to_track_quat("-Z", "Y").to_euler()
    previous = (scene.camera, scene.render.film_transparent, scene.render.resolution_x,
                scene.render.resolution_y, scene.view_settings.view_transform,
                scene.display.shading.show_object_outline, scene.view_settings.exposure)
    # A thin dark outline keeps the shape apart from any shop background at list size.
    use_workbench(scene, cam, shadows=False, outline=True)
    scene.display.shading.object_outline_color = (0.02, 0.02, 0.02)
    # Plain colours, brighter than the night preview: the shop shows them on a lit panel.
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.exposure = 1.2
    scene.render.film_transparent = True
    scene.render.resolution_x = scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    for flag in dir(scene.render):
        if flag.startswith("use_stamp"):
            setattr(scene.render, flag, False)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    (scene.camera, scene.render.film_transparent, scene.render.resolution_x,
     scene.render.resolution_y, scene.view_settings.view_transform,
     scene.display.shading.show_object_outline, scene.view_settings.exposure) = previous
    for o in hidden:
        o.hide_render = False
    return path


def check(report, name, max_bones=None, actions=()):
    """Fails the script (non-zero exit) when the written model is not what the game expects."""
    problems = []
    missing = [a for a in actions if a not in report["animations"]]
    if missing:
        problems.append("missing actions %s" % missing)
    # Each action once, under its own name, however many meshes the armature moves.
    if sorted(report["animation_list"]) != sorted(actions):
        problems.append("animations %s, expected exactly %s" % (report["animation_list"],
                                                                  sorted(actions)))
    light = name + LIGHT_SUFFIX
    for node in (name + "Mesh", light):
        found = report["mesh_nodes"].get(node)
        if found is None:
            problems.append("no mesh node named %s" % node)
        elif found["skin"] is None:
            problems.append("%s is not skinned" % node)
    if len(report["mesh_nodes"]) != 2 or report["skins"] != 1:
        problems.append("mesh nodes %s and %d skins, expected the two meshes on one skin"
                        % (sorted(report["mesh_nodes"]), report["skins"]))
    light_tris = report["meshes"].get(light, 0)
    if light_tris > LIGHT_MAX_TRIANGLES:
        problems.append("%s has %d triangles, at most %d" % (light, light_tris,
                                                             LIGHT_MAX_TRIANGLES))
    if max_bones and report["bones"] > max_bones:
        problems.append("%d bones, at most %d" % (report["bones"], max_bones))
    # Forward is +z: whatever the model holds or reaches out lies in front of it.
    if report["bounds_max"][2] <= -report["bounds_min"][2]:
        problems.append("the model does not reach further forward (+z) than back")
    if abs(report["bounds_min"][1]) > 0.05:
        problems.append("the feet are not on y = 0 (lowest y %.3f)" % report["bounds_min"][1])
    if problems:
        print("%s: %s" % (name, "; ".join(problems)), file=sys.stderr)
        sys.exit(1)


def reimport_check(path, name, actions=()):
    """Loads the written file into an empty scene, the way another tool would read it, and checks
    that it comes back standing on the ground and facing -Y (the game's +z), with both meshes
    following the armature and each action there once."""
    import numpy
    if not hasattr(numpy, "bool"):
        numpy.bool = bool  # this Blender's importer still uses the old alias
    clear_scene()
    bpy.ops.import_scene.gltf(filepath=path)
    lo, hi = Vector((1e9,) * 3), Vector((-1e9,) * 3)
    for obj in bpy.data.objects:
        if obj.type == "MESH":
            for corner in obj.bound_box:
                p = obj.matrix_world @ Vector(corner)
                lo = Vector(map(min, lo, p))
                hi = Vector(map(max, hi, p))
    acts = sorted(a.name for a in bpy.data.actions)
    skinned = {}
    for obj in bpy.data.objects:
        if obj.type == "MESH":
            arm = [m.object.name for m in obj.modifiers if m.type == "ARMATURE" and m.object]
            skinned[obj.name] = (arm[0] if arm else None, len(obj.vertex_groups))
    print("reimported %s: actions %s, meshes %s, bounds %s .. %s" % (
        os.path.basename(path), acts, skinned, tuple(round(v, 3) for v in lo),
        tuple(round(v, 3) for v in hi)))
    problems = []
    if -lo.y <= hi.y or abs(lo.z) > 0.05:
        problems.append("the model does not face -Y from the ground")
    if len(acts) != len(actions):
        problems.append("%d actions, expected %d" % (len(acts), len(actions)))
    for mesh in (name + "Mesh", name + LIGHT_SUFFIX):
        arm, groups = skinned.get(mesh, (None, 0))
        if arm is None or groups == 0:
            problems.append("%s does not follow an armature" % mesh)
    if len({arm for arm, _ in skinned.values()}) != 1:
        problems.append("the meshes follow different armatures %s" % skinned)
    if problems:
        print("%s: re-imported, %s" % (name, "; ".join(problems)), file=sys.stderr)
        sys.exit(1)


def make_model(name, bones, builders, actions, expected_actions, max_bones, **preview):
    """Builds a whole model in an empty file: its armature, the parts each builder adds, the
    full and the light skinned meshes and its actions; exports it, checks the file it wrote,
    renders its preview and re-imports it. `actions` keys the actions on the armature and
    returns them."""
    clear_scene()
    arm = make_armature(name, bones)
    meshes = []
    for parts, suffix in ((Parts(), "Mesh"), (LightParts(), LIGHT_SUFFIX)):
        for build in builders:
            build(parts)
        build_mesh(name, parts, arm, suffix)
        meshes.append(parts.triangles())
    acts = actions(arm)
    path = export_glb(name)
    report = read_glb_report(path)
    print("%s: %d triangles, %d in the light mesh, lengths %s" % (name, meshes[0], meshes[1],
                                                                  acts.lengths))
    check(report, name, max_bones=max_bones, actions=expected_actions)
    render_preview(name, **preview)
    reimport_check(path, name, expected_actions)


def build_static_mesh(name, parts, parent=None, origin=(0.0, 0.0, 0.0)):
    """One flat-shaded mesh object of the parts, with its pivot at `origin` (parts are given in the
    model's coordinates) and under `parent` (another such object) when given."""
    o = Vector(origin)
    mesh = palette_mesh(name + "Mesh", parts, o)
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
        obj.location = o - parent.matrix_world.translation
    else:
        obj.location = o
    bpy.context.view_layer.update()
    return obj


def export_static_glb(name):
    path = os.path.join(MODELS, name + ".glb")
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_apply=False,
        export_texcoords=True, export_normals=True, export_colors=False,
        export_materials="EXPORT", export_skins=False, export_animations=False,
        export_cameras=False, export_lights=False)
    return path


def make_static_model(name, nodes, max_triangles=None, grounded=True, **preview):
    """Builds a model without bones in an empty file: `nodes` lists (node name, parent node name or
    None, pivot (x, y, z) in the model's coordinates, builder(parts)) parents first; each node is one
    mesh whose parts the builder adds, and the game finds a node by its name (a turret's "Head",
    which turns about its pivot). Exports it, checks it (within `max_triangles`; standing on the
    ground unless `grounded` is false) and renders its preview. Returns the node objects by
    name."""
    clear_scene()
    objs = {}
    tris = 0
    for node, parent, origin, build in nodes:
        parts = Parts()
        build(parts)
        tris += parts.triangles()
        objs[node] = build_static_mesh(node, parts, objs[parent] if parent else None, origin)
    path = export_static_glb(name)
    read_glb_report(path)
    lo = min((obj.matrix_world @ Vector(c)).z for obj in objs.values() for c in obj.bound_box)
    print("%s: %d triangles in %d nodes" % (name, tris, len(nodes)))
    problems = []
    if max_triangles and tris > max_triangles:
        problems.append("%d triangles, at most %d" % (tris, max_triangles))
    if grounded and abs(lo) > 0.05:
        problems.append("it does not stand on the ground (lowest point %.3f)" % lo)
    if problems:
        print("%s: %s" % (name, "; ".join(problems)), file=sys.stderr)
        sys.exit(1)
    if not grounded:
        preview.setdefault("ground_z", min(0.0, lo))
    render_preview(name, **preview)
    return objs
