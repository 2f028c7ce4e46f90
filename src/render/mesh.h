// The primitives the world is built from, made on the CPU once and kept by the renderer. Every
// vertex also carries a "flat" position and normal: the blend target a skinned mesh's weight moves
// between (weight 0 draws the flat one, 100 the modelled one). Only the tire's torus differs there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace render {

struct Vertex {
    float position[3];
    float normal[3];
    float flatPosition[3];
    float flatNormal[3];
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
};

// Unit primitives, filling the box -0.5..0.5 on every axis (scaled by the shape's size when drawn).
MeshData MakeBox();
MeshData MakeSphere(int slices, int stacks);
MeshData MakeCylinder(int slices);  // along Y, with caps
MeshData MakePlane();               // in XZ, facing +Y
// A tire lying in XZ (hole along Y): outer radius 0.5, the tube 1 high, tread blocks standing out
// around its outside (without `tread`, a plain rounded tube). The flat blend target is a flat tire
// standing on local +Z: squashed tube, bulging walls, a flattened patch where it meets the ground.
MeshData MakeTorus(bool tread, bool coarse = false);

// Primitives whose round parts must not stretch with the size: made at the size, in world units
// of the shape (drawn with scale 1).
// `coarse` (here and for the tire) makes fewer, larger triangles: the light frame of a software
// renderer, where every small triangle costs.
MeshData MakeRoundedBox(pw::Vector3 size, bool coarse = false);
// Along Y; the caps' radius is half the smaller of x and z.
MeshData MakeCapsule(pw::Vector3 size, bool coarse = false);
// A ring lying in XZ with a round tube as thick as the size's y, its outside filling x and z.
MeshData MakeRing(pw::Vector3 size, bool coarse = false);

// Recomputes the smooth normals (and flat normals) from the triangles.
void ComputeNormals(MeshData& mesh);
// Turns every triangle to wind counter-clockwise as seen from where its normals point (GL's front
// face with this game's camera), so that back faces can be culled. Returns how many it turned.
int FaceOutward(MeshData& mesh);

}  // namespace render
