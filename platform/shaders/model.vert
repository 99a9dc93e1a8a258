#version 450
// The model vertex program. Built once per VERTEX_MODE (0 plain, 1 swaying, 2 swaying sprite,
// 3 sheet sprite), each plain and with OCCLUSION defined, where each vertex also measures how
// much of the scene's depth leaves its light point visible.
//
// No branch depends on uniform values alone, here or in the fragment programs: the software
// Vulkan driver compiles a copy of a program for the current uniform values whenever a program
// has such a branch, and keeps every copy. Per-draw choices are compiled variants, selections
// without branches, or the switches passed to the fragment program as flat values.

#ifndef VERTEX_MODE
#define VERTEX_MODE 0
#endif

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColour;
layout(location = 3) in vec2 inUv;
layout(location = 4) in vec2 inUv2;

layout(location = 0) out vec3 vNormal;
layout(location = 1) out vec4 vColour;
layout(location = 2) out vec2 vUv;
layout(location = 3) out vec3 vWorld;
layout(location = 4) out vec2 vUv2;
layout(location = 5) out vec4 vClip;
layout(location = 6) out float vVisibility;
// The fragment program's switches, as `fragmentSwitches` gives them.
layout(location = 7) flat out vec4 vSwitches0;
layout(location = 8) flat out vec4 vSwitches1;
layout(location = 9) flat out vec4 vSwitches2;

// Matrices are stored row by row and applied to column vectors.
layout(set = 1, binding = 0, std140, row_major) uniform VertexUniforms {
    mat4 modelViewProjection;
    mat4 model;
    vec4 vertexOptions;  // x depth pull, y mode, z occlusion test, w corner colours
    vec4 uvTransform;
    vec4 sway[4];
    vec4 swayWeights;
    mat4 viewProjection;
    vec4 spriteX;
    vec4 spriteY;
    vec4 frameSize;
    vec4 cornerColours[4];
    vec4 fragmentSwitches[3];
};

#ifdef OCCLUSION
layout(set = 0, binding = 0) uniform sampler2D sceneDepth;

float visibilityOf(vec3 point, float test) {
    vec4 q = viewProjection * vec4(point, 1.0);
    if (q.w <= 0.0 || q.z / q.w > 1.0)
        return 0.0;
    float depth = q.z / q.w;
    vec2 position = vec2((q.x / q.w * 0.5 + 0.5) * frameSize.x, (0.5 - q.y / q.w * 0.5) * frameSize.y);
    ivec2 start = ivec2(ceil(position - 16.5));
    ivec2 size = ivec2(frameSize.xy);
    float count = 0.0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ivec2 pixel = start + ivec2(x, y);
            if (pixel.x < 0 || pixel.y < 0 || pixel.x >= size.x || pixel.y >= size.y)
                continue;
            if (texelFetch(sceneDepth, pixel, 0).r >= depth)
                count += 1.0;
        }
    }
    if (test == 2.0)
        return count > 0.0 ? 1.0 : 0.0;
    return count / 1024.0;
}
#endif

vec3 swayOffset(vec4 weights) {
    return sway[0].xyz * weights.x + sway[1].xyz * weights.y + sway[2].xyz * weights.z + sway[3].xyz * weights.w;
}

void main() {
    vec4 clip;
    vec3 world;
    vec2 uv = inUv * uvTransform.xy + uvTransform.zw;
#if VERTEX_MODE == 1
    vec3 p = inPosition + swayOffset(swayWeights) * length(inPosition) * inColour.rgb;
    clip = modelViewProjection * vec4(p, 1.0);
    world = (model * vec4(p, 1.0)).xyz;
#elif VERTEX_MODE == 2
    vec4 weights = inColour + swayWeights - 1.0;
    vec3 p = inPosition + swayOffset(weights) * length(inPosition);
    vec2 corner = inUv2 * spriteX.w;
    world = (model * vec4(p, 1.0)).xyz + spriteX.xyz * corner.x + spriteY.xyz * corner.y;
    vec4 flat_ = viewProjection * vec4(world, 1.0);
    vec4 depth = modelViewProjection * vec4(inPosition, 1.0);
    clip = vec4(flat_.xy, depth.zw);
#elif VERTEX_MODE == 3
    vec2 corner = inUv2 * spriteX.w;
    world = (model * vec4(inPosition, 1.0)).xyz + spriteX.xyz * corner.x + vec3(0.0, corner.y, 0.0);
    clip = viewProjection * vec4(world, 1.0);
    float columns = sway[0].x;
    float rows = sway[0].y;
    float s = mix(mix(inColour.b, inColour.g, sway[0].z == 1.0), inColour.r, sway[0].z == 0.0);
    vec2 still = vec2(floor(inColour.a * columns), floor(s * rows));
    // Animated, the row runs forward through the sheet, then back.
    float t = 2.0 * rows;
    float r = floor(2.0 * fract(((sway[1].x + inColour.a * (sway[1].y - sway[1].x)) * sway[1].z) / t) * rows);
    vec2 animated = vec2(floor(s * columns), r < rows ? r : (t - 1.0) - r);
    vec2 cell = mix(still, animated, bvec2(sway[0].w != 0.0));
    uv = (inUv + cell) / vec2(columns, rows);
#else
    clip = modelViewProjection * vec4(inPosition, 1.0);
    world = (model * vec4(inPosition, 1.0)).xyz;
#endif

    gl_Position = vec4(clip.xy, clip.z - vertexOptions.x * clip.w, clip.w);
    vClip = clip;
    vNormal = mat3(model) * inNormal;
    vec4 cornerColour = cornerColours[(inUv.x > 0.5 ? 1 : 0) + (inUv.y > 0.5 ? 2 : 0)];
    vColour = mix(inColour, cornerColour, bvec4(vertexOptions.w == 1.0));
    vUv = uv;
    vWorld = world;
    vUv2 = inUv2;
    vVisibility = 1.0;
#ifdef OCCLUSION
    if (inUv2.x > 0.0 && vertexOptions.z == 1.0)
        vVisibility = visibilityOf(inNormal, inUv2.x);
#endif
    vSwitches0 = fragmentSwitches[0];
    vSwitches1 = fragmentSwitches[1];
    vSwitches2 = fragmentSwitches[2];
}
