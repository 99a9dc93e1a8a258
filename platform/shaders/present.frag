#version 450
// Puts the finished frame on the window through the brightness ramp: the gamma-ramp curve of
// the game's own brightness setting, applied to the 8-bit value of each channel.

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColour;

layout(set = 2, binding = 0) uniform sampler2D frame;
layout(set = 3, binding = 0, std140) uniform PresentUniforms {
    vec4 ramp;
};

void main() {
    // A selection, not a branch on the uniform value (see model.vert).
    vec4 f = texture(frame, vUv);
    vec3 i = floor(clamp(f.rgb, 0.0, 1.0) * 255.0 + 0.5);
    vec3 ramped = min(pow(i * 256.0, vec3(ramp.x)), vec3(65535.0)) / 65535.0;
    outColour = vec4(mix(ramped, f.rgb, bvec3(ramp.x == 1.0)), 1.0);
}
