#version 450
// One triangle covering the target, no vertex input.

layout(location = 0) out vec2 vUv;

void main() {
    vec2 positions[3] = vec2[](vec2(-1.0, 1.0), vec2(3.0, 1.0), vec2(-1.0, -3.0));
    vec2 coordinates[3] = vec2[](vec2(0.0, 0.0), vec2(2.0, 0.0), vec2(0.0, 2.0));
    gl_Position = vec4(positions[gl_VertexIndex], 0.0, 1.0);
    vUv = coordinates[gl_VertexIndex];
}
