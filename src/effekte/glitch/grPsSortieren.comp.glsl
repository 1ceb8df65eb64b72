// One group sorts one line: keys (run start, inverted brightness, index)
// through a bitonic network in group memory, so the pixels of each run of
// mid-bright pixels go from bright to dark and runs never mix.
#include "grKopf.glsl"
layout(local_size_x = 8) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, rgba8) uniform writeonly image2D sortiert;

shared uint schluessel[2048];
shared uint hell[2048];  // brightness, and bit 8 for "inside the window"

void main() {
    bool senkrecht = d[0].x > 0.5;
    float unten = d[0].y, oben = d[0].z;
    int n = int(d[0].w);
    int faeden = int(gl_WorkGroupSize.x);
    int t0 = int(gl_LocalInvocationID.x);
    int linie = int(gl_WorkGroupID.x);
    ivec2 groesse = textureSize(eingang, 0);
    int laenge = senkrecht ? groesse.y : groesse.x;
    ivec2 schrittL = senkrecht ? ivec2(0, 1) : ivec2(1, 0);
    ivec2 anfang = senkrecht ? ivec2(linie, 0) : ivec2(0, linie);

    for (int l = t0; l < laenge; l += faeden) {
        float b = grGrau(grLies(eingang, anfang + l * schrittL));
        hell[l] = uint(b) | ((b > unten && b < oben) ? 256u : 0u);
    }
    barrier();
    if (t0 == 0) {
        uint s = 0u;
        for (int l = 0; l < n; ++l) {
            if (l >= laenge) {
                schluessel[l] = 0xFFFFFFFFu;
                continue;
            }
            bool drin = (hell[l] & 256u) != 0u;
            if (!drin || l == 0 || (hell[l - 1] & 256u) == 0u) s = uint(l);
            uint k = drin ? 255u - (hell[l] & 255u) : 0u;
            schluessel[l] = (s << 19) | (k << 11) | uint(l);
        }
    }
    barrier();
    for (int k = 2; k <= n; k *= 2) {
        for (int j = k / 2; j >= 1; j /= 2) {
            for (int t = t0; t < n / 2; t += faeden) {
                int i = 2 * j * (t / j) + (t % j);
                uint a = schluessel[i], b = schluessel[i + j];
                bool auf = (i & k) == 0;
                bool tauschen = auf ? a > b : a < b;
                schluessel[i] = tauschen ? b : a;
                schluessel[i + j] = tauschen ? a : b;
            }
            barrier();
        }
    }
    for (int l = t0; l < laenge; l += faeden) {
        int quelle = int(schluessel[l] & 0x7FFu);
        vec3 c = texelFetch(eingang, anfang + quelle * schrittL, 0).rgb;
        imageStore(sortiert, anfang + l * schrittL, vec4(c, 1.0));
    }
}
