#version 450
// The model fragment programs, one per shading value: built fourteen times with SHADING set.
// Every program declares the same six texture slots and the same uniform block. Every branch on a
// per-draw choice reads it from the flat switches the vertex program passes on (see model.vert).

#ifndef SHADING
#define SHADING 0
#endif

layout(location = 0) in vec3 vNormal;
layout(location = 1) in vec4 vColour;
layout(location = 2) in vec2 vUv;
layout(location = 3) in vec3 vWorld;
layout(location = 4) in vec2 vUv2;
layout(location = 5) in vec4 vClip;
layout(location = 6) in float vVisibility;
// x polygon clip on (clipEllipse.z), y debug view (options.y), z alpha-test threshold (options.x),
// w lit view (options.w).
layout(location = 7) flat in vec4 vSwitches0;
// x written alpha mode, y the draw's own environment (writtenAlpha.xy), z fog on (fogColour.w),
// w cloud shadows on (cloudOn.x).
layout(location = 8) flat in vec4 vSwitches1;
// x light model (lightModel.x), y pearl exponent (paintPearl.w).
layout(location = 9) flat in vec4 vSwitches2;

layout(location = 0) out vec4 outColour;

layout(set = 2, binding = 0) uniform sampler2D albedoTexture;
layout(set = 2, binding = 1) uniform sampler2D secondTexture;
layout(set = 2, binding = 2) uniform samplerCube environmentTexture;
layout(set = 2, binding = 3) uniform sampler2D detailTexture;
layout(set = 2, binding = 4) uniform sampler2D cloudTexture;
layout(set = 2, binding = 5) uniform sampler2D reflectionTexture;

layout(set = 3, binding = 0, std140) uniform FragmentUniforms {
    vec4 tint;
    vec4 lightDirection;
    vec4 options;  // x alpha test threshold, y debug view (screen: -1 vertex alpha), z shading, w lit
    vec4 cameraPosition;
    vec4 glassFresnel;
    vec4 glassFade;
    vec4 paintMetallic;
    vec4 paintPearl;
    vec4 ambient;
    vec4 atmosphereLight[3];
    vec4 atmosphereDir[3];
    vec4 fogColour;
    vec4 fogParams;
    vec4 secondUvScale;
    vec4 clipEllipse;
    vec4 treeDiffuse;
    vec4 treeAmbient;
    vec4 cloudU;
    vec4 cloudV;
    vec4 cloudOn;
    vec4 water;
    vec4 waterFrame;
    vec4 writtenAlpha;
    vec4 roadNight;
    vec4 lightModel;
    vec4 lightParams;
    vec4 seaLayer;
    vec4 seaSky;
    vec4 seaSun;
};

const float kPi = 3.14159265358979;

bool litView() { return vSwitches0.w == 1.0; }

void alphaTest(float alpha) {
    if (vSwitches0.z > 0.0 && alpha < vSwitches0.z)
        discard;
}

vec3 lights(vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 3; ++i)
        sum += atmosphereLight[i].rgb * max(dot(n, -atmosphereDir[i].xyz), 0.0);
    return sum;
}

vec3 lit(vec4 col, vec3 n) {
    if (litView())
        return (col.rgb * 2.0) * clamp(ambient.rgb + lights(n), 0.0, 1.0);
    return col.rgb * (0.35 + 0.65 * abs(dot(n, -lightDirection.xyz)));
}

vec2 cloudCoordinates() {
    return vec2(dot(vWorld, cloudU.xyz) + cloudU.w, dot(vWorld, cloudV.xyz) + cloudV.w);
}

float cloud(vec2 offset) { return texture(cloudTexture, cloudCoordinates() + offset).g; }

float viewDepth() { return dot(vWorld - cameraPosition.xyz, fogParams.xyz); }

float lightFade() { return clamp((viewDepth() - lightModel.z) * lightModel.w, 0.0, 1.0); }

vec4 env(vec3 direction) { return texture(environmentTexture, direction); }

vec2 screenCoordinates() { return vec2(0.5 * (vClip.x + vClip.w), 0.5 * (vClip.w - vClip.y)); }

// Lit world geometry: light models, reflective windows and the plain lit or unlit colour.
vec4 standardBody(vec4 col, float a) {
    alphaTest(col.a);
    vec3 n = normalize(vNormal);
    vec3 v = normalize(cameraPosition.xyz - vWorld);
    vec3 r = reflect(-v, n);
    vec3 s = texture(secondTexture, vUv2).rgb;
    if (vSwitches1.x == 2.0) {
        vec3 l = lit(col, n);
        float k = (1.0 - a) * 0.5;
        vec4 e = vec4(1.0);
        vec3 rgb = l;
        if (vSwitches1.y == 1.0) {
            e = env(r + (texture(detailTexture, vUv).rgb * 2.0 - 0.5) * 0.012);
            rgb = clamp(mix(l, e.rgb, k), 0.0, 1.0);
        }
        if (litView()) {
            rgb *= texture(detailTexture, vUv * 8.0).g * 0.12 + 0.94;
            if (vSwitches1.w == 1.0)
                rgb *= cloud(vec2(rgb.r * 0.05, rgb.r * 0.05)) * 0.7 + 0.5;
        }
        return vec4(rgb, clamp(e.a * k, 0.0, 1.0));
    }
    if (litView() && vSwitches2.x != 0.0) {
        int model = int(vSwitches2.x);
        if (model == 1)
            return vec4((col.rgb * 2.0) * (clamp(lights(n), 0.0, 1.0) * s + ambient.rgb), col.a * (1.0 - lightFade()));
        if (model == 2)
            return vec4(col.rgb * s, col.a);
        if (model == 3)
            return vec4((col.rgb * 2.0) * clamp(ambient.rgb * lightParams.rgb, 0.0, 1.0), col.a);
        if (model == 5 || model == 6 || model == 7) {
            vec4 e = env(r);
            if (model == 6)
                return vec4(col.rgb * e.rgb, col.a);
            float facing = clamp(dot(n, v), 0.0, 1.0);
            float f = clamp(facing * lightParams.x + (1.0 - facing) * lightParams.y, 0.0, 1.0);
            float m = clamp((f + clamp(4.0 * e.a * f, 0.0, 1.0)) * (1.0 - col.a), 0.0, 1.0);
            vec3 rgb = clamp(e.rgb * m + lit(col, n) * (1.0 - m), 0.0, 1.0);
            float alpha = col.a;
            if (model == 7)
                alpha = mix(mix(lightParams.z, 1.0, lightFade()), 1.0, col.a);
            return vec4(rgb, alpha);
        }
        // Specular.
        float h = dot(n, normalize(v - atmosphereDir[0].xyz));
        float d = dot(n, -atmosphereDir[0].xyz);
        float p = (d > 0.0 && h > 0.0) ? pow(h, lightParams.w) : 0.0;
        vec3 rgb = (col.rgb * 2.0) * clamp(ambient.rgb + lights(n) + lightParams.rgb * p, 0.0, 1.0) +
                   clamp(p * lightModel.y, 0.0, 1.0);
        return vec4(rgb, col.a);
    }
    if (litView())
        return vec4((col.rgb * 2.0) * (lights(n) * s + ambient.rgb), col.a);
    return vec4(col.rgb * (0.35 + s * 0.65 * abs(dot(n, -lightDirection.xyz))), col.a);
}

vec4 seaBody(vec4 c0) {
    vec3 v = normalize(cameraPosition.xyz - vWorld);
    if (vSwitches2.x == 0.0) {
        // Open water.
        float nv = dot(vNormal, v);
        float cv = clamp(nv, 0.0, 1.0);
        vec4 w1 = texture(detailTexture, vUv + vec2(0.0, 1.01 * seaSky.w));
        vec2 rr = (clamp(w1.xy, 0.0, 1.0) - 0.5) * 0.4 *
                  (texture(detailTexture, vUv * 3.5 + vec2(0.21, 1.581) * seaSky.w).xy - 0.5);
        vec3 nw = normalize(vNormal + vec3(rr.x, 0.0, rr.y) * 104.0);
        vec2 o = nw.xz * 0.1;
        float up = clamp(nw.y, 0.0, 1.0);
        float f = (1.0 - up) * cv * cv * cv;
        vec3 rgb = (texture(secondTexture, vUv2 + o).rgb + ambient.rgb * 2.0039215) *
                   (0.6 * texture(detailTexture, cloudCoordinates() + o).g * up + 0.2) *
                   (c0.rgb * f + env(vNormal * 2.0 * nv - v - nw * 0.05).rgb * (1.0 - f));
        return vec4(rgb, rgb.b);
    }
    // Sea layers.
    vec4 a2 = texture(albedoTexture, vUv * seaLayer.xy + seaLayer.zw);
    vec3 p = clamp(c0.rgb * a2.rgb, 0.0, 1.0);
    vec3 q = clamp((1.0 - c0.rgb) * (1.0 - a2.rgb), 0.0, 1.0);
    vec3 m = clamp(p * (2.0 - (q + p)), 0.0, 1.0);
    vec3 rgb = m * m + (1.0 - m) * seaSky.rgb;
    if (vSwitches2.x == 2.0)
        rgb *= texture(secondTexture, vUv2).rgb;
    rgb += seaSun.rgb *
           clamp((2.0 * dot(clamp(vNormal, -1.0, 1.0), normalize(v - atmosphereDir[0].xyz)) - 1.0) * c0.a * a2.a, 0.0, 1.0);
    return vec4(rgb, 0.0);
}

vec4 programColour() {
    vec4 albedo = texture(albedoTexture, vUv);
    vec4 col = albedo * tint;
    float a = albedo.a;
    vec3 n = normalize(vNormal);
    vec3 v = normalize(cameraPosition.xyz - vWorld);
    vec3 r = reflect(-v, n);
#if SHADING == 1
    // Car paint.
    vec3 base = tint.rgb;
    if (vSwitches2.y > 0.0)
        base = mix(paintPearl.rgb, tint.rgb, pow(max(dot(n, v), 0.0), paintPearl.w));
    float d = 0.35 + 0.65 * clamp(dot(n, -lightDirection.xyz), 0.0, 1.0);
    if (vSwitches1.w == 1.0)
        d *= cloud(vec2(0.0)) * 0.7 + 0.5;
    vec4 e = env(r);
    float f = clamp(mix(glassFresnel.y, glassFresnel.x, clamp(dot(n, v), 0.0, 1.0)), 0.0, 1.0);
    vec3 paint = base * d + e.rgb * clamp(f + clamp(e.a * f * 4.0, 0.0, 1.0), 0.0, 1.0) * d +
                 paintMetallic.rgb * pow(clamp(dot(n, normalize(v - lightDirection.xyz)), 0.0, 1.0), max(paintMetallic.w, 1.0));
    vec4 decal = texture(detailTexture, vUv);
    float m = clamp(decal.a * vColour.a, 0.0, 1.0);
    vec3 texel = mix(albedo.rgb, decal.rgb, m);
    float k = clamp(albedo.a + m, 0.0, 1.0);
    return vec4(mix(paint, texel * d, k), 1.0);
#elif SHADING == 2
    // Car glass and parts.
    vec4 decal = texture(detailTexture, vUv);
    vec4 surface = clamp(mix(vec4(mix(tint.rgb, albedo.rgb, albedo.a), albedo.a), decal,
                             clamp(decal.a * vColour.a, 0.0, 1.0)), 0.0, 1.0);
    vec4 e = env(r);
    float f = mix(mix(glassFresnel.y, glassFresnel.x, abs(dot(n, v))), 1.0, e.a);
    float g = clamp((length(cameraPosition.xyz - vWorld) - glassFade.x) * glassFade.y, 0.0, 1.0);
    float alpha = clamp(f + surface.a + g + (1.0 - g) * glassFade.w, 0.0, 1.0);
    vec3 rgb = mix(surface.rgb, e.rgb, (1.0 - surface.a) * f);
    return standardBody(vec4(rgb, alpha), a);
#elif SHADING == 3
    vec4 out_ = col * vColour;
    if (vSwitches0.y < 0.0)
        out_.a = vColour.a;
    alphaTest(out_.a);
    return out_;
#elif SHADING == 4
    alphaTest(col.a);
    return col;
#elif SHADING == 5
    vec3 l = lit(col, n);
    vec4 t = texture(secondTexture, vUv * secondUvScale.xy);
    vec3 rgb = clamp(mix(t.rgb, l, a), 0.0, 1.0) * (texture(detailTexture, vUv * 0.2).a + 0.6);
    return vec4(rgb, clamp((1.0 - a) * t.b * 3.0, 0.0, 1.0));
#elif SHADING == 6
    if (!litView())
        return standardBody(col, a);
    vec3 s = texture(secondTexture, vUv2).rgb;
    float g = texture(detailTexture, vWorld.xz * 0.0225).g * 0.16 + 0.02;
    if (vSwitches1.w == 1.0)
        s *= (cloud(vec2(g * 0.025, 0.0)) * 0.7 + 0.5) * 1.25;
    vec3 rgb = ((ambient.rgb + lights(n)) * s + ambient.rgb) *
                   (albedo.rgb * tint.rgb + g + texture(detailTexture, vWorld.xz * 9.0 / 28000.0).g * 0.2) +
               s * vec3(0.8, 0.8, 0.7) *
                   clamp(pow(max(dot(-n, normalize(normalize(vWorld - cameraPosition.xyz) + atmosphereDir[0].xyz)), 0.0),
                             a <= 0.75 ? 12.0 : 4.5), 0.0, 1.0) * a * 3.0;
    return vec4(rgb, clamp(2.0 * a * rgb.b, 0.0, 1.0));
#elif SHADING == 7
    if (!litView())
        return standardBody(col, a);
    alphaTest(col.a);
    return vec4((col.rgb * 2.0) * clamp(lights(n) * treeDiffuse.rgb + ambient.rgb * treeAmbient.rgb, 0.0, 1.0), col.a);
#elif SHADING == 8
    // Wet-road puddles showing the mirrored image.
    vec4 o = texture(detailTexture, vec2(0.002 * vWorld.x + 0.002, 0.002 * vWorld.z + waterFrame.y)) - 0.5;
    vec4 m = texture(reflectionTexture, (screenCoordinates() + o.xy * (30.0 * sin(waterFrame.z) + 70.0)) /
                                            (vClip.w + o.w * (40.0 * cos(waterFrame.z) + 60.0)));
    float h = 1.0 - 2.0 * clamp(dot(v, n), 0.0, 1.0);
    float h2 = clamp(h * h, 0.0, 1.0);
    float alpha = albedo.a * texture(secondTexture, vUv * water.zw).b * waterFrame.x * (h2 * water.x + (1.0 - h2) * water.y);
    return vec4(m.rgb * (1.0 + 4.0 * m.a), alpha);
#elif SHADING == 9
    if (!litView())
        return standardBody(col, a);
    vec3 s = texture(secondTexture, vUv2).rgb;
    vec3 o = texture(detailTexture, vWorld.xz * 0.0065).rgb - 0.5;
    float k = 1.0 - a;
    vec3 m = texture(reflectionTexture, (screenCoordinates() + o.xy * 29.5 * k) / vClip.w).rgb * roadNight.x * o.z *
             (0.5 * k + 0.1) * 8.0;
    vec3 rgb = albedo.rgb * 2.0 * tint.rgb * s * (ambient.rgb + lights(n) + ambient.rgb) + clamp(m, 0.0, 1.0);
    return vec4(rgb, clamp(a * rgb.b * 4.0, 0.0, 1.0));
#elif SHADING == 10
    alphaTest(albedo.a);
    return vec4(albedo.rgb * 2.0 * clamp(ambient.rgb * tint.x, 0.0, 1.0), albedo.a);
#elif SHADING == 11
    return vec4(mix(env(r).rgb * 2.0 * tint.rgb, lit(albedo, n), a), a);
#elif SHADING == 12
    const float texel = 1.0 / 512.0;
    float mask = (texture(albedoTexture, vUv + vec2(-texel, -texel)).b + texture(albedoTexture, vUv + vec2(-texel, texel)).b +
                  texture(albedoTexture, vUv + vec2(texel, texel)).b + texture(albedoTexture, vUv + vec2(texel, -texel)).b) * 0.25;
    return vec4(vColour.rgb, vColour.a * mask);
#elif SHADING == 13
    if (!litView())
        return standardBody(col, a);
    return seaBody(albedo);
#else
    return standardBody(col, a);
#endif
}

void main() {
    if (vSwitches0.x > 0.0) {
        // A 32-sided polygon inscribed in the ellipse.
        vec2 d = (gl_FragCoord.xy - clipEllipse.xy) / clipEllipse.zw;
        float k = (floor(atan(d.y, d.x) * 16.0 / kPi) + 0.5) * kPi / 16.0;
        if (dot(d, vec2(cos(k), sin(k))) > 0.99518472)
            discard;
    }
    int debugView = int(vSwitches0.y);
    if (debugView >= 1 && debugView <= 5) {
        vec3 rgb = vec3(0.0);
        if (debugView == 1)
            rgb = normalize(vNormal) * 0.5 + 0.5;
        else if (debugView == 2)
            rgb = vec3(fract(vUv), 0.0);
        else if (debugView == 3)
            rgb = vColour.rgb;
        else if (debugView == 4)
            rgb = texture(secondTexture, vUv2).rgb;
        else if (debugView == 5)
            rgb = vec3(fract(vUv2), 0.0);
        outColour = vec4(rgb, 1.0);
        return;
    }
    vec4 colour = programColour();
    colour.a *= vVisibility;
    if (vSwitches1.x == 1.0)
        colour.a = 0.0;
    if (vSwitches1.z == 1.0) {
        float amount = 1.0 - exp(-fogParams.w * max(dot(vWorld - cameraPosition.xyz, fogParams.xyz), 0.0));
        colour.rgb = mix(colour.rgb, fogColour.rgb, amount);
    }
    outColour = colour;
}
