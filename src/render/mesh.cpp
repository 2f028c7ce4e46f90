/*
 * Generates the triangle meshes for the shape kinds, most of them in a unit-sized space that the
 * instance matrix stretches, the others at a given size. Makers feed a position and normal
 * function to Grid, directly or through Cube, while the torus writes its vertices itself and
 * derives normals from its triangles. A vertex holds a round and a flat form for blending, and
 * both use the same indices. FaceOutward relies on normals, so it can only run once they are set.
 */
#include "render/mesh.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

constexpr float kPi = 3.14159265f;

using pw::Vector3;

void Put(float (&out)[3], Vector3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Vector3 Get(const float (&in)[3]) {
    return {in[0], in[1], in[2]};
}

// The flat form starts as a copy of the round one, so blending changes nothing for meshes built
// only through here.
std::uint32_t Add(MeshData& m, Vector3 p, Vector3 n) {
    Vertex v{};
    Put(v.position, p);
    Put(v.normal, n);
    Put(v.flatPosition, p);
    Put(v.flatNormal, n);
    m.vertices.push_back(v);
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// The corners must go round the edge in order; the two triangles share the diagonal from a to c.
void Quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A grid of (cols + 1) x (rows + 1) vertices made by `at(u, v)`, u and v in 0..1, in rows.
template <class F>
void Grid(MeshData& m, int cols, int rows, F at) {
    // Indices count from the vertices already present, so several grids can be appended to one
    // mesh.
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            // Both ends of a row are made, so on a closed shape the first and last column coincide
            // in place but remain separate vertices.
            auto [p, n] = at(static_cast<float>(i) / static_cast<float>(cols),
                             static_cast<float>(j) / static_cast<float>(rows));
            Add(m, p, n);
        }
    const auto stride = static_cast<std::uint32_t>(cols + 1);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            std::uint32_t a = first + static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            Quad(m, a, a + 1, a + stride + 1, a + stride);
        }
}

// A subdivided cube face by face; `shape(p)` moves each point of the unit cube and gives its normal.
template <class F>
MeshData Cube(int divisions, F shape) {
    MeshData m;
    // Each row holds a face's outward normal and the two directions that span it. Faces do not
    // share vertices, so a box keeps hard edges.
    const Vector3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto& f : axes)
        Grid(m, divisions, divisions, [&](float u, float v) {
            Vector3 p = f[0] * 0.5f + f[1] * (u - 0.5f) + f[2] * (v - 0.5f);
            return shape(p, f[0]);
        });
    return m;
}

}  // namespace

MeshData MakeBox() {
    return Cube(1, [](Vector3 p, Vector3 n) { return std::pair{p, n}; });
}

MeshData MakeSphere(int slices, int stacks) {
    MeshData m;
    Grid(m, slices, stacks, [](float u, float v) {
        // Theta runs around the Y axis and phi from the bottom pole (0) to the top pole (pi). A
        // pole row repeats one point, so one triangle of each quad there has no area.
        float theta = u * 2 * kPi, phi = v * kPi;
        Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        return std::pair{n * 0.5f, n};
    });
    return m;
}

MeshData MakeCylinder(int slices) {
    MeshData m;
    Grid(m, slices, 1, [](float u, float v) {
        float theta = u * 2 * kPi;
        Vector3 n{std::cos(theta), 0, std::sin(theta)};
        return std::pair{Vector3{n.x * 0.5f, v - 0.5f, n.z * 0.5f}, n};
    });
    // The caps get vertices of their own because their normals point along Y, while the wall's rim
    // points outwards.
    for (float y : {-0.5f, 0.5f}) {
        Vector3 n{0, y * 2, 0};
        std::uint32_t centre = Add(m, {0, y, 0}, n);
        std::uint32_t first = 0;
        for (int i = 0; i <= slices; ++i) {
            float theta = static_cast<float>(i) / static_cast<float>(slices) * 2 * kPi;
            std::uint32_t k = Add(m, {std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f}, n);
            // A fan around the centre: rim vertices are added one after another, so k - 1 is the
            // previous one, and the first has no partner yet.
            if (i == 0)
                first = k;
            else
                m.indices.insert(m.indices.end(), {centre, k - 1, k});
        }
        (void)first;
    }
    return m;
}

MeshData MakePlane() {
    MeshData m;
    Grid(m, 1, 1, [](float u, float v) {
        return std::pair{Vector3{u - 0.5f, 0, v - 0.5f}, Vector3{0, 1, 0}};
    });
    return m;
}

MeshData MakeTorus(bool tread, bool coarse) {
    // The tube's cross-section is a rounded square (a superellipse), which reads as a tire. Coarse:
    // two segments a tread block instead of five (the block and the gap after it).
    const int ring = (tread ? 120 : 48) * (coarse ? 2 : 5) / 5,
              tube = (tread ? 20 : 16) * (coarse ? 2 : 5) / 5;
    // The outer radius is 0.335 + 0.165 = 0.5 and the inner one 0.17, so the torus fills the unit
    // cube that the matrix scales.
    const float centre = 0.335f, half = 0.165f, height = 0.5f;
    const int blocks = 24;
    MeshData m;
    // The power below 1 pushes values towards 1 and keeps their sign: at 45 degrees 0.71 becomes
    // 0.81 on both axes, which squares off the circle.
    auto sp = [](float c) { return std::copysign(std::pow(std::fabs(c), 0.6f), c); };
    for (int i = 0; i < ring; ++i) {
        float theta = static_cast<float>(i) / static_cast<float>(ring) * 2 * kPi;
        float ct = std::cos(theta), st = std::sin(theta);
        bool block =
            tread && std::fmod(static_cast<float>(i) * static_cast<float>(blocks) / static_cast<float>(ring),
                               1.0f) < 0.55f;
        for (int j = 0; j < tube; ++j) {
            float phi = static_cast<float>(j) / static_cast<float>(tube) * 2 * kPi;
            float u = sp(std::cos(phi)), w = sp(std::sin(phi));  // u: out from the ring, w: along Y
            float radial = centre + half * u;
            if (tread && u > 0.75f && std::fabs(w) < 0.82f)
                radial += (block && std::fabs(w) > 0.12f) ? 0.022f : 0.0f;
            radial = std::min(radial, 0.5f);
            Vector3 round{radial * ct, w * height * (tread ? 0.92f : 1.0f), radial * st};
            // Flat: the rim holds the inside, the tread sinks towards it and the walls bulge.
            float flatRadial = (centre - half) + half * (u + 1) * 0.55f;
            // In the flat form the inside (u = -1) keeps radius 0.17, while the outside (u = 1)
            // drops from 0.5 to about 0.35. The bulge is greatest halfway up the wall, where u = 0
            // widens it by 28 percent.
            float bulge = 1 + 0.28f * (1 - u * u);
            Vector3 flat{flatRadial * ct, w * height * 0.92f * bulge, flatRadial * st};
            if (tread) {
                // The sag: the tire rests on local +Z, where its bottom flattens and spreads.
                const float ground = 0.26f;
                if (flat.z > ground) {
                    // What lies below the ground plane is mostly pressed back and spread sideways:
                    // z = 0.35 is 0.09 over, so z becomes 0.2735, x grows by about 11 percent and
                    // y by about 7.
                    float over = flat.z - ground;
                    flat.z = ground + over * 0.15f;
                    flat.x *= 1 + over * 1.2f;
                    flat.y *= 1 + over * 0.8f;
                }
            }
            Vertex v{};
            Put(v.position, round);
            // Without tread both forms are the same, so the blend weight has no effect on a plain
            // torus.
            Put(v.flatPosition, tread ? flat : round);
            m.vertices.push_back(v);
        }
    }
    for (int i = 0; i < ring; ++i)
        for (int j = 0; j < tube; ++j) {
            auto at = [&](int a, int b) {
                // The modulo joins the last segment to the first in both directions. The seam
                // therefore shares its vertices, and the averaged normals run across it smoothly.
                return static_cast<std::uint32_t>(((a % ring) * tube) + (b % tube));
            };
            // This corner order makes the cross products point out of the tube, which
            // ComputeNormals needs to give outward normals.
            Quad(m, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    ComputeNormals(m);
    return m;
}

MeshData MakeRoundedBox(Vector3 size, bool coarse) {
    const Vector3 h = size * 0.5f;
    // The rounding radius is 45 percent of the smallest half side, so a flat part is left on every
    // axis.
    const float r = std::min({h.x, h.y, h.z}) * 0.45f;
    const Vector3 inner{h.x - r, h.y - r, h.z - r};
    return Cube(coarse ? 3 : 6, [&](Vector3 p, Vector3) {
        Vector3 q = Vector3::Scale(p, size);
        // The nearest point of the inner box is the centre of the rounding. For a unit cube r =
        // 0.225 and inner = 0.275: a face centre at x = 0.5 gives c.x = 0.275 and lands on 0.5
        // again, while a corner is pulled in. Sides must be above zero, or q - c may have no
        // direction.
        Vector3 c{std::clamp(q.x, -inner.x, inner.x), std::clamp(q.y, -inner.y, inner.y),
                  std::clamp(q.z, -inner.z, inner.z)};
        Vector3 n = (q - c).normalized();
        return std::pair{c + n * r, n};
    });
}

MeshData MakeCapsule(Vector3 size, bool coarse) {
    const float r = std::min(size.x, size.z) * 0.5f;
    // A size too short for both caps leaves no straight part instead of a negative one, and the
    // caps meet.
    const float straight = std::max(size.y * 0.5f - r, 0.0f);
    const int slices = coarse ? 10 : 20, stacks = coarse ? 3 : 8;  // per cap
    MeshData m;
    // Rows run from the bottom pole to the equator twice (once per cap), so the straight part
    // between the two equator rings is one band of quads.
    Grid(m, slices, 2 * stacks + 1, [&](float u, float v) {
        int row = static_cast<int>(std::lround(v * static_cast<float>(2 * stacks + 1)));
        bool top = row > stacks;
        // With 8 stacks, rows 8 and 9 both get phi = pi / 2: the first is shifted down by
        // `straight` and the second up, and the band between them is the wall.
        float phi = (top ? static_cast<float>(row - 1) : static_cast<float>(row)) /
                    static_cast<float>(2 * stacks) * kPi;
        float theta = u * 2 * kPi;
        Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        Vector3 p{n.x * size.x * 0.5f, n.y * r + (top ? straight : -straight), n.z * size.z * 0.5f};
        return std::pair{p, n};
    });
    return m;
}

MeshData MakeRing(Vector3 size, bool coarse) {
    const int ring = coarse ? 20 : 40, tube = coarse ? 7 : 14;
    const float tubeRadius = std::max(size.y * 0.5f, 1e-4f);
    const float rx = std::max(size.x * 0.5f - tubeRadius, 0.0f),
                rz = std::max(size.z * 0.5f - tubeRadius, 0.0f);
    MeshData m;
    Grid(m, ring, tube, [&](float u, float v) {
        float theta = u * 2 * kPi, phi = v * 2 * kPi;
        Vector3 out{std::cos(theta), 0, std::sin(theta)};
        Vector3 n = out * std::cos(phi) + Vector3{0, std::sin(phi), 0};
        Vector3 centre{out.x * rx, 0, out.z * rz};
        return std::pair{centre + n * tubeRadius, n};
    });
    return m;
}

void ComputeNormals(MeshData& m) {
    std::vector<Vector3> n(m.vertices.size()), fn(m.vertices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // larger triangles weigh more in the sum at a shared vertex.
        Vector3 face = Vector3::Cross(Get(m.vertices[b].position) - Get(m.vertices[a].position),
                                      Get(m.vertices[c].position) - Get(m.vertices[a].position));
        Vector3 flat = Vector3::Cross(Get(m.vertices[b].flatPosition) - Get(m.vertices[a].flatPosition),
                                      Get(m.vertices[c].flatPosition) - Get(m.vertices[a].flatPosition));
        for (std::uint32_t k : {a, b, c}) {
            n[k] += face;
            fn[k] += flat;
        }
    }
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        // Existing normals are overwritten in both forms, each computed from its own positions.
        Put(m.vertices[i].normal, n[i].normalized());
        Put(m.vertices[i].flatNormal, fn[i].normalized());
    }
}

// Turns triangles to agree with their vertex normals and returns how many it turned. Makers can
// thus ignore winding: the cylinder's caps are wound alike though their normals are opposite, so
// one of them is turned. Only the round form is tested, and the flat form follows through the
// shared indices.
int FaceOutward(MeshData& m) {
    int turned = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                     &c = m.vertices[m.indices[t + 2]];
        // The game's world is left-handed: a triangle that faces the viewer has its cross product
        // pointing away from them.
        Vector3 face = Vector3::Cross(Get(b.position) - Get(a.position), Get(c.position) - Get(a.position));
        Vector3 out = Get(a.normal) + Get(b.normal) + Get(c.normal);
        if (Vector3::Dot(face, out) > 0) {
            // Swapping two corners reverses the winding and leaves vertices and normals untouched,
            // so neighbouring triangles are not affected.
            std::swap(m.indices[t + 1], m.indices[t + 2]);
            ++turned;
        }
    }
    return turned;
}

}  // namespace render
