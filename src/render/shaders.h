// The world's shaders, written in the part of GLSL that 3.30 core and ES 3.00 share (the version line
// is put in front when they are compiled, see gl.h).
#pragma once

namespace render::shaders {

// Per vertex: the modelled and the flat position and normal. Per instance: the model matrix,
// colour, params (blend weight, shading, pattern, casts shadow) and extra (texture offset).
inline constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aFlatPosition;
layout(location = 3) in vec3 aFlatNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iParams;
layout(location = 10) in vec4 iExtra;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;  // world units: looks the shadow map up a little off the surface
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec4 vColor;
out vec4 vParams;
out vec2 vOffset;
out vec4 vLight;
// The lighting terms at the vertex, for the light frame: facing the light, the highlight, the rim,
// and where between ground and sky the ambient light comes from.
out vec4 vTerms;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    float w = clamp(iParams.x, 0.0, 1.0);
    vec3 p = mix(aFlatPosition, aPosition, w);
    vec3 n = mix(aFlatNormal, aNormal, w);
    vec4 world = model * vec4(p, 1.0);
    mat3 m = mat3(model);
    // The model is turn x scale: its inverse transpose turns normals by the turn and 1 / scale.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (n / max(s2, vec3(1e-10)));
    vWorld = world.xyz;
    vLocal = p;
    vColor = iColor;
    vParams = iParams;
    vOffset = iExtra.xy;
    vec3 nw = normalize(vNormal);
    vLight = uLightViewProjection * vec4(world.xyz + nw * uNormalOffset, 1.0);
    vec3 v = normalize(uCameraPosition - world.xyz);
    vec3 l = -uLightDirection;
    vTerms = vec4(dot(nw, l), pow(max(dot(nw, normalize(l + v)), 0.0), 40.0), pow(1.0 - max(dot(nw, v), 0.0), 3.0),
                  nw.y * 0.5 + 0.5);
    gl_Position = uViewProjection * world;
}
)";

// Works out one pixel of the world. Shading 2 returns the base colour unlit. Shading 1 lights in
// steps: a facing of 0.3 gives 0.6 direct light, 0.6 gives the full 1.0. Other values let the
// light reach past the edge: a facing of 0 still gets 0.15. A shadow dims the sun's share and the
// highlight, while ambient and rim light stay. Points outside the shadow map count as lit. The
// depth bias grows from 0.0012 facing the light to 0.0037 edge-on, where a surface shadows itself
// most easily.
inline constexpr const char* kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec4 vColor;
in vec4 vParams;
in vec2 vOffset;
in vec4 vLight;
in vec4 vTerms;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
layout(location = 0) out vec4 fragColor;

// LIGHT_FRAME (put in front by the renderer for a software renderer): the shadow map looked up
// once instead of on a 3x3 grid, and the lighting terms taken from the vertices instead of
// worked out for every pixel. Each lookup is filtered over 2x2 texels by the sampler.
float Lit(float facing) {
    vec3 c = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (c.z >= 1.0 || c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0) return 1.0;
    float bias = 0.0012 + 0.0025 * (1.0 - facing);
#ifndef LIGHT_FRAME
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(uShadowMap, vec3(c.xy + vec2(float(x), float(y)) * uShadowTexel * 1.25, c.z - bias));
    return sum / 9.0;
#else
    return texture(uShadowMap, vec3(c.xy, c.z - bias));
#endif
}

void main() {
    vec3 base = vColor.rgb;
    if (vParams.z > 0.5) {
        float t = fract(5.0 * (vLocal.z + 0.5 + vOffset.x) + 2.5 * (vLocal.y + 0.5 + vOffset.y));
        base *= mix(1.0, 0.6, smoothstep(0.45, 0.5, t) * (1.0 - smoothstep(0.95, 1.0, t)));
    }
    int shading = int(vParams.y + 0.5);
    if (shading == 2) {
        fragColor = vec4(base, vColor.a);
        return;
    }
#ifdef LIGHT_FRAME
    float facing = vTerms.x, highlight = vTerms.y, rim = vTerms.z, up = vTerms.w;
#else
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorld);
    vec3 l = -uLightDirection;
    float facing = dot(n, l);
    float highlight = pow(max(dot(n, normalize(l + v)), 0.0), 40.0);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    float up = n.y * 0.5 + 0.5;
#endif
    float lit = Lit(max(facing, 0.0));
    float direct;
    if (shading == 1)
        direct = 0.6 * smoothstep(0.0, 0.05, facing) + 0.4 * smoothstep(0.45, 0.5, facing);
    else
        direct = clamp(facing * 0.85 + 0.15, 0.0, 1.0);
    vec3 ambient = mix(uGround, uSky, up);
    vec3 colour = base * (ambient + uSun * direct * lit);
    float gloss = shading == 0 ? 0.18 : 0.0;
    colour += uSun * highlight * gloss * lit;
    colour += rim * 0.22 * mix(uSky, vec3(1.0), 0.5);
    fragColor = vec4(colour, vColor.a);
}
)";

// Places the shape as the light sees it. The blend between flat and modelled positions must stay
// the same as in kSceneVertex: at a weight of 0.5 both draw the shape halfway, and if they
// differed, shapes would shadow themselves or lose touch with their shadows. The attribute
// locations match the scene's too, leaving out normals, colour and extra, so one vertex array per
// mesh serves both passes.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec3 aFlatPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 9) in vec4 iParams;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 p = mix(aFlatPosition, aPosition, clamp(iParams.x, 0.0, 1.0));
    gl_Position = uLightViewProjection * model * vec4(p, 1.0);
}
)";

// The shadow framebuffer has no colour attachment and its draw buffer is GL_NONE, so this colour
// goes nowhere; what counts is the depth the rasteriser writes by itself. The shader is still
// needed because an ES 3.00 program does not link without a fragment stage. It discards nothing,
// so a see-through colour would not thin a shadow.
inline constexpr const char* kShadowFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// A full-screen triangle with the sky's gradient behind the world.
// The world drawn below the viewport's size, stretched onto it with linear filtering: a quad over
// the viewport whose corners are the small frame's, which gives what a blit with GL_LINEAR gives
// (at the window's usual sizes pixel for pixel; at a few odd ones a rare byte differs by one), in
// a program of our own so that the driver's shader cache keeps it where a blit's own is compiled
// again at every start.
inline constexpr const char* kStretchVertex = R"(
out vec2 vUv;
const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                 vec2(1.0, 1.0), vec2(-1.0, 1.0));
void main() {
    vec2 p = kCorners[gl_VertexID];
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uFrame;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uFrame, vUv);
}
)";

// A full-screen triangle with the sky's gradient behind the world.
inline constexpr const char* kSkyVertex = R"(
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Mixes from uBottom at height 0, the lower edge of the viewport, to uTop at height 1, the upper
// edge. The triangle's third corner lies at y = 3, where vHeight is 2, so that one triangle covers
// the viewport; within the viewport the value stays between 0 and 1 and the clamp catches
// rounding. The height follows the viewport and not the camera, so the gradient does not move when
// the view turns.
inline constexpr const char* kSkyFragment = R"(
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uBottom, uTop, clamp(vHeight, 0.0, 1.0)), 1.0);
}
)";

}  // namespace render::shaders
