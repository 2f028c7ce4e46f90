// The primitives' geometry: normals face outwards (else the light falls on the wrong side), so do
// the triangles once turned for culling (else a solid shows its inside or vanishes), and the
// tire's flat blend target really is flat and sagging.
#include "render/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using pw::Vector3;

Vector3 V(const float (&f)[3]) {
    return {f[0], f[1], f[2]};
}

// The point inside the shape that the surface point `p` bulges away from.
using Core = std::function<Vector3(Vector3)>;

Vector3 Centre(Vector3) {
    return {};
}

Vector3 Ring(Vector3 p) {
    Vector3 flat{p.x, 0, p.z};
    return flat.normalized() * 0.335f;
}

TEST(Meshes, NormalsFaceOutwards) {
    struct Case {
        std::string name;
        render::MeshData mesh;
        Core core;
    };
    Case cases[] = {
        {"box", render::MakeBox(), Centre},
        {"sphere", render::MakeSphere(12, 8), Centre},
        {"rounded box", render::MakeRoundedBox({2, 0.5f, 1}), Centre},
        {"capsule", render::MakeCapsule({0.3f, 1.2f, 0.3f}),
         [](Vector3 p) {
             return Vector3{0, std::clamp(p.y, -0.45f, 0.45f), 0};
         }},
        {"cylinder", render::MakeCylinder(12), Centre},
        {"torus", render::MakeTorus(false), Ring},
        {"ring", render::MakeRing({1, 0.2f, 1}),
         [](Vector3 p) {
             return Vector3{p.x, 0, p.z}.normalized() * 0.4f;
         }},
        {"tire", render::MakeTorus(true), Ring},
        // The coarse ones of a software renderer's light frame.
        {"coarse rounded box", render::MakeRoundedBox({2, 0.5f, 1}, true), Centre},
        {"coarse capsule", render::MakeCapsule({0.3f, 1.2f, 0.3f}, true),
         [](Vector3 p) {
             return Vector3{0, std::clamp(p.y, -0.45f, 0.45f), 0};
         }},
        {"coarse ring", render::MakeRing({1, 0.2f, 1}, true),
         [](Vector3 p) {
             return Vector3{p.x, 0, p.z}.normalized() * 0.4f;
         }},
        {"coarse tire", render::MakeTorus(true, true), Ring},
        {"coarse sphere", render::MakeSphere(10, 7), Centre},
    };
    for (Case& c : cases) {
        ASSERT_FALSE(c.mesh.vertices.empty()) << c.name;
        ASSERT_EQ(c.mesh.indices.size() % 3, 0u) << c.name;
        for (std::uint32_t i : c.mesh.indices) ASSERT_LT(i, c.mesh.vertices.size()) << c.name;
        int inward = 0;
        for (const render::Vertex& v : c.mesh.vertices) {
            Vector3 p = V(v.position);
            if (Vector3::Dot(V(v.normal), p - c.core(p)) < 0) ++inward;
            EXPECT_NEAR(V(v.normal).magnitude(), 1.0f, 1e-3f) << c.name;
        }
        EXPECT_EQ(inward, 0) << c.name;

        // Turned for the light frame's back-face culling: every triangle (but the slivers at a
        // sphere's poles) winds counter-clockwise seen from outside, in the game's left-handed world.
        render::MeshData turned = c.mesh;
        render::FaceOutward(turned);
        int backwards = 0;
        for (size_t t = 0; t + 2 < turned.indices.size(); t += 3) {
            Vector3 a = V(turned.vertices[turned.indices[t]].position),
                    b = V(turned.vertices[turned.indices[t + 1]].position),
                    d = V(turned.vertices[turned.indices[t + 2]].position);
            Vector3 face = Vector3::Cross(b - a, d - a), middle = (a + b + d) * (1.0f / 3);
            if (face.magnitude() > 1e-7f && Vector3::Dot(face, middle - c.core(middle)) > 0) ++backwards;
        }
        EXPECT_EQ(backwards, 0) << c.name;
    }
}

void ExpectFlatTireSags(const render::MeshData& tire) {
    float roundReach = 0, flatReach = 0, roundBottom = 0, flatBottom = 0;
    int onPatch = 0;
    for (const render::Vertex& v : tire.vertices) {
        Vector3 r = V(v.position), f = V(v.flatPosition);
        roundReach = std::max(roundReach, std::hypot(r.x, r.z));
        flatReach = std::max(flatReach, std::hypot(f.x, f.z));
        roundBottom = std::max(roundBottom, r.z);  // the tire stands on local +z
        flatBottom = std::max(flatBottom, f.z);
    }
    for (const render::Vertex& v : tire.vertices)
        if (V(v.flatPosition).z > flatBottom - 0.01f) ++onPatch;
    EXPECT_NEAR(roundReach, 0.5f, 0.01f);  // as modelled it fills its box
    EXPECT_LT(flatBottom, roundBottom - 0.1f);
    EXPECT_GT(flatReach, flatBottom + 0.05f);  // round at the sides, flattened where it rests
    EXPECT_GT(onPatch, 10);                    // a patch, not a point
}

TEST(Meshes, AFlatTireIsLowerAndSitsOnAFlattenedPatch) {
    for (bool coarse : {false, true}) {
        SCOPED_TRACE(coarse ? "coarse" : "fine");
        ExpectFlatTireSags(render::MakeTorus(true, coarse));
    }
}

}  // namespace
