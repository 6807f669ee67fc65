#version 430
// The night sea. Every particle of the grid has one part to play, by its index i:
//   i mod 16 = 0..3   the sea: a jittered lattice of 1024 x 1024 points over 48 x 48 units riding a
//                     swell, moonlit, with a path of glints towards the moon;
//   i mod 16 = 4..6   the sunken car on the sea bed ("OriginalPositionTextureCar", its colours in
//                     "OriginalColorTextureCar"), tinted by the depth, flickering with caustics and
//                     letting a few bubbles go;
//   i mod 16 = 15     from 35 s an eye ("OriginalPositionTextureEyes", 512 x 512: eye texel i / 16,
//                     so every eye sample has exactly one particle); before that a part of the shape;
//   the rest          the shape: the boat rocking on the swell beside its jetty (sampled groups:
//                     0 hull, 1 deck and oars, 2 mast, 3 sail, 4 lantern, 5 the jetty, which stands
//                     still) until 35 s, then the heads.
// The boat gathers out of a sea mist until 0.5 s and starts to break up from 33.5 s; at 35 s its
// particles are let go into the curl flow and gather again, cell by cell in the order of the Voronoi
// map, into the heads; the eyes open beyond them and blink now and then, and from 45 s the heads sink
// back into the sea.
//
// Storage (one 16-byte record per particle, particle i = texel (i mod width, i / width)):
//   binding 4: position xyz, point size factor w (0 hides the particle; drawn as the vertex array);
//   binding 5: velocity xyz;
//   binding 6: state: x the validity mark, z the clock of the last pass.
// A record is valid when it carries the mark and the clock of the pass before (the clock minus
// "DeltaT") or of this one (a second eye's pass, which moves the particle on by another step);
// anything else (fresh buffers after a load or the reload key) starts the particle again.
// Image 2 (written only): colour rgb with glow in a.
//
// The grid need not be a multiple of the 16 x 16 work group, nor the dispatch as wide as the grid: each
// invocation walks the particles with the stride of the whole dispatch, so every particle moves.
// Cost: nine texel reads a particle (the software rasteriser runs every read of every branch), so the
// part a particle plays only picks which coordinates the reads use.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 4) buffer ParticlePositions { vec4 Positions[]; };
layout(std430, binding = 5) buffer ParticleVelocities { vec4 Velocities[]; };
layout(std430, binding = 6) buffer ParticleStates { vec4 States[]; };
layout(rgba32f, binding = 2) uniform writeonly image2D ColorImage;

uniform float ttime;
uniform float DeltaT;
uniform float Invocation;  // grid width
uniform float PosY;        // the mouse's height: a stronger swell

uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
uniform sampler2D OriginalPositionTexture;      // the boat scene or the heads: xyz, w the group
uniform sampler2D OriginalColorTexture;         // rgb the surface colour, a the normal's z
uniform sampler2D OriginalUVTexture;            // xy the normal's x and y
uniform sampler2D OriginalPositionTextureCar;
uniform sampler2D OriginalColorTextureCar;
uniform sampler2D OriginalPositionTextureEyes;  // bound from 35 s
uniform sampler2D StoneTexture2;                // marble: the heads
uniform sampler2D BoatTexture2;                 // painted planks: the hull
uniform sampler2D WoodTexture2;                 // wood grain: deck, oars, mast

const float kValidMark = 4211.0;
const float kHeadsTime = 35.0;
const float kBreakUp = 33.5;
const float kSinkStart = 45.0;
const float kSeaBed = -3.2;
const vec3 kCarAt = vec3(1.6, -2.75, -2.2);
const vec3 kEyesAt = vec3(0.0, 1.3, -10.0);
const float kEyesScale = 6.0;
const vec3 kLantern = vec3(0.0, 2.35, 3.4);

uint Hash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

vec3 Random3(uint i, uint salt) {
    uint h = Hash(i * 0x9E3779B9u + salt);
    return vec3(uvec3(h & 1023u, (h >> 10) & 1023u, (h >> 20) & 1023u)) / 511.5 - 1.0;
}

vec3 Flow(vec3 p, float clock) {
    vec3 q = fract(p * 0.06 + vec3(0.31, clock * 0.011, 0.57));
    vec3 f = texelFetch(CurlTexture, ivec3(q * vec3(textureSize(CurlTexture, 0))), 0).xyz;
    return f / (length(f) + 0.35);
}

// The texel of a repeating image at uv, unfiltered: one read where a filtered lookup takes four, and
// a particle is one point of colour anyway.
vec3 Texel(sampler2D image, vec2 uv) {
    ivec2 size = textureSize(image, 0);
    ivec2 at = ivec2(fract(uv) * vec2(size));
    return texelFetch(image, clamp(at, ivec2(0), max(size - 1, ivec2(0))), 0).rgb;
}

ivec2 GridTexel(uint i, uint gridWidth) {
    int w = int(gridWidth);
    int row = int((float(i) + 0.5) / float(gridWidth));
    int column = int(i) - row * w;
    row += column >= w ? 1 : (column < 0 ? -1 : 0);
    return ivec2(int(i) - row * w, row);
}

// The swell: four long waves; xyz the height and its slopes along x and z.
vec3 Swell(vec2 p, float clock, float strength) {
    const vec4 dx = vec4(0.82, -0.35, 0.48, -0.9);
    const vec4 dz = vec4(0.57, 0.94, -0.88, -0.44);
    const vec4 k = vec4(0.55, 0.8, 1.35, 2.1);
    const vec4 a = vec4(0.11, 0.07, 0.04, 0.02);
    const vec4 speed = vec4(0.9, 1.15, 1.6, 2.2);
    vec4 phase = (dx * p.x + dz * p.y) * k + speed * clock;
    vec4 s = sin(phase) * a * strength;
    vec4 c = cos(phase) * a * k * strength;
    return vec3(s.x + s.y + s.z + s.w, dot(c, dx), dot(c, dz));
}

mat3 RotationXZ(float pitch, float roll) {
    float cp = cos(pitch), sp = sin(pitch), cr = cos(roll), sr = sin(roll);
    mat3 aboutX = mat3(1.0, 0.0, 0.0, 0.0, cp, sp, 0.0, -sp, cp);
    mat3 aboutZ = mat3(cr, sr, 0.0, -sr, cr, 0.0, 0.0, 0.0, 1.0);
    return aboutZ * aboutX;
}

void MoveParticle(uint i, uint gridWidth) {
    ivec2 c = GridTexel(i, gridWidth);
    float dt = max(DeltaT, 0.0);
    float clock = ttime;
    vec3 jitter = Random3(i, 11u);
    uint part = i & 15u;
    bool heads = clock >= kHeadsTime;
    bool isSea = part <= 3u;
    bool isCar = part >= 4u && part <= 6u;
    bool isEye = part == 15u && heads;
    bool isShape = !isSea && !isCar && !isEye;

    uint eyeIndex = i >> 4;
    ivec2 eyeTexel = ivec2(int(eyeIndex & 511u), int(eyeIndex >> 9));
    vec4 shape = texelFetch(OriginalPositionTexture, c, 0);
    vec4 tint = texelFetch(OriginalColorTexture, c, 0);
    vec2 nxy = texelFetch(OriginalUVTexture, c, 0).xy;
    vec4 car = texelFetch(OriginalPositionTextureCar, c, 0);
    vec4 carTint = texelFetch(OriginalColorTextureCar, c, 0);
    vec4 eye = texelFetch(OriginalPositionTextureEyes, eyeTexel, 0);
    float order = texelFetch(VoronoiTexture, ivec2(vec2(c) * (vec2(textureSize(VoronoiTexture, 0)) / float(gridWidth))), 0).r;
    float cell = fract(order * 3.7);

    float swellStrength = 1.0 + 0.3 * clamp(PosY, -1.0, 1.0);
    vec3 moon = normalize(vec3(clock > 30.0 ? 0.92 : -0.92, 0.38, 0.05));

    // --- where the particle belongs ---
    // The sea lattice.
    uint seaIndex = (i >> 4) * 4u + part;
    vec2 lattice = vec2(float(seaIndex & 1023u), float(seaIndex >> 10)) + 0.5 + jitter.xy * 0.45;
    vec2 seaXZ = (lattice / 1024.0 - 0.5) * 48.0;
    vec3 seaWave = Swell(seaXZ, clock, swellStrength);
    vec3 seaPoint = vec3(seaXZ.x, seaWave.x, seaXZ.y);

    // The boat rides the swell at its middle.
    vec3 boatWave = Swell(vec2(0.0, 0.0), clock, swellStrength);
    vec3 bowWave = Swell(vec2(0.0, 3.0), clock, swellStrength);
    float pitch = atan(bowWave.x - boatWave.x, 3.0) * 0.8;
    float roll = 0.045 * sin(0.9 * clock + 0.4) + 0.4 * boatWave.y;
    mat3 rock = RotationXZ(pitch, roll);
    int group = int(shape.w + 0.5);
    bool jetty = group == 5;
    vec3 boatPoint = rock * (shape.xyz - vec3(0.0, 0.45, 0.0)) + vec3(0.0, boatWave.x, 0.0);
    boatPoint = jetty ? shape.xyz - vec3(0.0, 0.45, 0.0) : boatPoint;
    // The heads stand in the water to their shoulders, and sink back into it once the eyes are open.
    float sunk = smoothstep(kSinkStart, kSinkStart + 7.0, clock + cell * 1.5);
    vec3 headPoint = shape.xyz + vec3(0.0, -0.7 + 0.04 * sin(0.5 * clock + shape.x) - 9.0 * sunk * sunk, 0.0);
    vec3 shapePoint = heads ? headPoint : boatPoint;

    // The car lies tilted on the sea bed; now and then one of its particles rises as a bubble.
    float tilt = 0.22;
    vec3 carPoint = vec3(car.x * cos(tilt) - car.y * sin(tilt), car.x * sin(tilt) + car.y * cos(tilt), car.z);
    carPoint = vec3(carPoint.z, carPoint.y, -carPoint.x) + kCarAt;
    bool bubble = (Hash(i * 7u + 3u) & 63u) == 0u;
    float rise = fract(clock * 0.12 + jitter.z);
    vec3 bubblePoint = carPoint + vec3(jitter.x * 0.3 + 0.2 * sin(rise * 9.0 + jitter.y * 6.0), rise * (0.0 - carPoint.y), jitter.y * 0.3);
    carPoint = bubble ? bubblePoint : carPoint;

    // The eyes, their fronts (the samples' +z) turned to face -z, toward the cameras that look at them
    // from the far side of the heads from 35 s on; they close for 0.25 s every few seconds.
    float blinkClock = fract(clock * 0.19 + 0.3);
    float open = clamp(abs(blinkClock - 0.5) * 30.0 - 0.2, 0.05, 1.0) * smoothstep(kHeadsTime + 1.0, kHeadsTime + 5.0, clock);
    vec3 eyeLocal = eye.xyz;
    float side = eyeLocal.x < 0.0 ? -1.0 : 1.0;
    vec3 eyeCentre = vec3(side * 0.22, 0.0, 0.0);
    vec3 fromCentre = eyeLocal - eyeCentre;
    float gaze = 0.35 * sin(clock * 0.23);
    fromCentre.xz = mat2(cos(gaze), -sin(gaze), sin(gaze), cos(gaze)) * fromCentre.xz;
    fromCentre.y *= mix(0.08, 1.0, open);
    fromCentre.xz = -fromCentre.xz;
    vec3 eyePoint = (vec3(-eyeCentre.x, 0.0, 0.0) + fromCentre) * kEyesScale + kEyesAt;

    vec3 home = isSea ? seaPoint : (isCar ? carPoint : (isEye ? eyePoint : shapePoint));
    bool present = isSea || (isCar && dot(carTint.rgb, carTint.rgb) + dot(car.xyz, car.xyz) > 0.0) ||
                   (isEye && dot(eye.xyz, eye.xyz) > 0.0) ||
                   (isShape && dot(shape.xyz, shape.xyz) + dot(tint.rgb, tint.rgb) > 0.0);

    // --- how firmly it is held there ---
    float gather = smoothstep(0.0, 1.0, (clock + 1.8 - cell * 2.3) * 0.9);
    float breakUp = isShape && !heads ? smoothstep(kBreakUp, kHeadsTime, clock + cell * 0.8) : 0.0;
    float settleHeads = smoothstep(0.0, 1.0, (clock - kHeadsTime - 0.6 - cell * 3.4) * 0.8);
    float hold = isSea ? 1.0 : (heads && (isShape || isEye) ? settleHeads : gather * (1.0 - breakUp));
    hold = isCar ? gather : hold;

    vec3 mist = home * vec3(1.0, 0.2, 1.0) + jitter * vec3(3.0, 1.2, 3.0) + vec3(0.0, 1.2, 0.0);

    vec4 state = States[i];
    vec3 position = Positions[i].xyz;
    vec3 velocity = Velocities[i].xyz;
    float slack = 1e-3 + abs(clock) * 1e-5;
    bool valid = state.x == kValidMark &&
                 (abs(state.z - (clock - dt)) <= slack || abs(state.z - clock) <= slack) &&
                 !any(isnan(position)) && !any(isinf(position)) && !any(isnan(velocity)) && !any(isinf(velocity));
    position = valid ? position : mix(mist, home, hold);
    velocity = valid ? velocity : vec3(0.0);

    vec3 flow = Flow(position, clock);
    float unrest = 1.0 - hold;
    // A free particle drifts with the flow about where it is; a held one springs to its place.
    vec3 target = mix(position + flow * 0.6 + vec3(0.0, 0.25, 0.0) * breakUp, home, hold);
    target += flow * 0.02 * hold;
    velocity += flow * dt * unrest * 2.5;
    float omega = mix(0.9, isSea ? 9.0 : 5.0, hold) + jitter.y * 0.5;
    float decay = exp(-omega * dt);
    vec3 offset = position - target;
    vec3 change = (velocity + omega * offset) * dt;
    velocity = (velocity - omega * change) * decay;
    position = target + (offset + change) * decay;

    // --- its look ---
    vec3 n = normalize(vec3(nxy, tint.a) + vec3(0.0, 1e-4, 0.0));
    n = heads || jetty ? n : rock * n;
    float diffuse = max(dot(n, moon), 0.0);
    float rim = pow(1.0 - abs(n.y), 3.0);

    vec3 hull = Texel(BoatTexture2, vec2(shape.z * 0.09 + 0.5, shape.y * 0.45));
    vec3 wood = Texel(WoodTexture2, shape.xz * vec2(0.35, 0.12) + shape.y * 0.2);
    vec3 marble = Texel(StoneTexture2, shape.xy * 0.16 + vec2(shape.z * 0.07, 0.0));
    vec3 surface = group == 0 ? mix(hull, tint.rgb, 0.4) * 1.5 : (group == 3 ? mix(tint.rgb, vec3(0.9, 0.88, 0.8), 0.5) : mix(wood, tint.rgb, 0.35) * 1.3);
    vec3 sky = vec3(0.14, 0.17, 0.24) * (0.6 + 0.4 * n.y);
    vec3 boatColour = surface * (sky + 1.1 * diffuse) + vec3(0.25, 0.35, 0.55) * rim * 0.3;
    // The lantern's warm light on the boat.
    float nearLantern = 1.0 / (1.0 + dot(shape.xyz - kLantern, shape.xyz - kLantern) * 1.5);
    boatColour += vec3(1.0, 0.62, 0.3) * surface * nearLantern * 0.9;
    float boatGlow = 0.05 + rim * 0.1 + nearLantern * 0.4;
    bool lantern = group == 4;
    boatColour = lantern ? vec3(1.0, 0.7, 0.35) * (1.3 + 0.2 * sin(clock * 13.0 + jitter.x * 3.0)) : boatColour;
    boatGlow = lantern ? 2.2 : boatGlow;

    vec3 headColour = mix(marble, tint.rgb, 0.3) * (vec3(0.1, 0.12, 0.16) + 0.95 * diffuse) + vec3(0.35, 0.45, 0.7) * rim * 0.35;
    float headGlow = 0.08 + rim * 0.3;

    vec3 seaNormal = normalize(vec3(-seaWave.y, 1.0, -seaWave.z));
    vec3 halfway = normalize(moon + vec3(0.0, 1.0, 0.0));
    float glint = pow(max(dot(seaNormal, halfway), 0.0), 90.0);
    float path = exp(-pow(seaXZ.y / (abs(seaXZ.x) * 0.12 + 1.0), 2.0)) * step(0.0, seaXZ.x * moon.x);
    float sparkle = step(0.86, fract(jitter.z * 13.1 + clock * 0.7)) * path;
    float sheen = pow(max(dot(seaNormal, moon), 0.0), 2.0);
    vec3 seaColour = vec3(0.05, 0.1, 0.14) * (0.5 + 1.2 * sheen) + vec3(0.55, 0.62, 0.75) * (glint * 0.8 + sparkle * 0.5);
    float seaGlow = glint * 0.6 + sparkle * 0.9;
    // Far sea fades into the night.
    seaColour *= 1.0 - smoothstep(10.0, 19.0, length(seaXZ));

    float depth = clamp(-position.y / 3.2, 0.0, 1.0);
    float caustic = 0.5 + 0.5 * sin(position.x * 3.1 + clock * 1.7) * sin(position.z * 2.7 - clock * 1.3);
    vec3 carColour = mix(carTint.rgb, vec3(0.05, 0.2, 0.25), 0.55 * depth) * (0.12 + 0.5 * caustic);
    carColour = bubble ? vec3(0.5, 0.7, 0.8) * (1.0 - rise) : carColour;
    float carGlow = bubble ? 0.9 : 0.06 + caustic * 0.12;

    vec3 eyeColour = vec3(0.0);
    float eyeGlow = 0.0;
    {
        float fromPupil = length(vec2(eyeLocal.x - side * 0.22, eyeLocal.y));
        float front = eyeLocal.z > 0.0 ? 1.0 : 0.0;
        float iris = front * (1.0 - smoothstep(0.05, 0.065, fromPupil));
        float pupil = front * (1.0 - smoothstep(0.022, 0.03, fromPupil));
        vec3 sclera = vec3(0.85, 0.86, 0.9) * (0.25 + 0.6 * max(dot(normalize(fromCentre), moon), 0.0));
        vec3 irisColour = mix(vec3(0.25, 0.75, 1.0), vec3(1.0, 0.55, 0.2), 0.5 + 0.5 * sin(clock * 0.4));
        eyeColour = mix(sclera, irisColour * 1.4, iris);
        eyeColour = mix(eyeColour, vec3(0.0), pupil);
        eyeGlow = iris * (1.0 - pupil) * 1.6 + 0.05;
        eyeColour *= open;
    }

    vec3 shapeColour = heads ? headColour : boatColour;
    float shapeGlow = heads ? headGlow : boatGlow;
    vec3 colour = isSea ? seaColour : (isCar ? carColour : (isEye ? eyeColour : shapeColour));
    float glow = isSea ? seaGlow : (isCar ? carGlow : (isEye ? eyeGlow : shapeGlow));
    // Loose particles glow like sparks in the mist.
    vec3 spark = vec3(0.75, 0.55, 0.45) * (0.4 + 0.3 * jitter.x);
    colour = mix(spark * 0.3, colour, clamp(hold * 1.2, 0.0, 1.0));
    glow = mix(0.25, glow, hold);

    float fadeIn = smoothstep(-2.0, 0.5, clock + jitter.x * 0.5);
    float size = isSea ? 0.8 + 0.5 * glint + 0.4 * sparkle : (isCar ? 0.8 : (isEye ? 1.0 : 0.6 + 0.4 * hold));
    size *= present ? fadeIn : 0.0;
    // Sunk heads are gone.
    size *= isShape && heads ? 1.0 - step(0.999, sunk) : 1.0;
    // Sea particles beyond the fog show nothing and cost nothing.
    size *= isSea && length(seaXZ) > 19.0 ? 0.0 : 1.0;

    Positions[i] = vec4(position, size);
    Velocities[i] = vec4(velocity, 0.0);
    States[i] = vec4(kValidMark, 0.0, clock, 0.0);
    imageStore(ColorImage, c, vec4(colour * fadeIn, glow * fadeIn));
}

void main() {
    uint gridWidth = uint(max(Invocation, 1.0));
    uint count = min(gridWidth * gridWidth, uint(Positions.length()));
    count = min(count, min(uint(Velocities.length()), uint(States.length())));
    uint strideX = gl_NumWorkGroups.x * gl_WorkGroupSize.x;
    uint total = strideX * gl_NumWorkGroups.y * gl_WorkGroupSize.y;
    for (uint i = gl_GlobalInvocationID.y * strideX + gl_GlobalInvocationID.x; i < count; i += total) {
        MoveParticle(i, gridWidth);
    }
}
