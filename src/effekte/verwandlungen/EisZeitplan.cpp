/*
 * Computes, without keeping any state, what one frame of the ice effect needs. The time is first
 * folded into the loop; pose then solves flight and landing in closed form, so the backward run
 * needs no stored positions. bruchstuecke turns each pose into a record, and kacheln sorts the
 * records into tiles, relying on five entries per shard with the cover box fourth.
 */
#include "EisZeitplan.h"

#include <algorithm>
#include <cmath>

namespace EisZeitplan {

Punkt zeitplan(double t) {
    // 17.1 is 6.8 + 2 + 6.8 + 1.5, and phase 0 is the start of the held end. t = 0 gives -6.8,
    // lifted to 10.3, where the forward run starts at L = 0; t = 10 gives 3.2, which is 1.2 s into
    // the backward run, so L is 5.6.
    double phi = std::fmod(t - 6.8, 17.1);
    if (phi < 0) phi += 17.1;
    double L = 0, K = 0;
    if (phi < 2) {
        L = 6.8;
        K = 1;
    } else if (const double mu = phi - 2; mu < 6.8) {
        L = 6.8 - mu;
        K = std::clamp(L / 0.35, 0.0, 1.0);
    } else if (const double o = mu - 6.8; o < 1.5) {
        L = 0;
        K = 0;
    } else {
        L = o - 1.5;
        K = std::clamp(L / 0.35, 0.0, 1.0);
    }
    return {L, K * K * (3 - 2 * K)};
}

std::array<float, 3> pose(const EisVorbereitung::Scherbe& s, float tau, float g) {
    const float mx = s.mitte[0], my = s.mitte[1], vx = s.tempo[0], vy = s.tempo[1];
    const float a = g / 2;
    float T = 0;
    // The later root of my + vy * T + a * T * T = ruhe, with y growing downwards: my = 100, ruhe =
    // 300, vy = 0 and g = 400 give 1 s. A shard already at or below its row keeps T = 0 and sits
    // on the row at once.
    if (my < s.ruhe) T = (std::sqrt(std::max(0.0f, vy * vy - 4 * a * (my - s.ruhe))) - vy) / (2 * a);
    if (tau < T) return {mx + vx * tau, my + vy * tau + a * tau * tau, s.dreh * tau};
    const float u = tau - T, e = 1 - std::exp(-4 * u);
    // At u = 0 this meets the end of the flight without a jump. The slide adds at most vx / 16,
    // and the hops are subtracted, so they lift the shard but never push it below its row.
    return {mx + vx * T + 0.0625f * vx * e,
            s.ruhe - 0.08f * std::abs(vy + g * T) * std::exp(-7 * u) * std::abs(std::sin(14 * u)),
            s.dreh * (T + 0.2f * e)};
}

std::vector<Vier4> bruchstuecke(const std::vector<EisVorbereitung::Scherbe>& scherben, float tau, float g, int b,
                                int h) {
    const float ll = std::hypot(EisVorbereitung::licht[0], EisVorbereitung::licht[1]);
    const float lx = EisVorbereitung::licht[0] / ll, ly = EisVorbereitung::licht[1] / ll;
    std::vector<Vier4> r;
    for (const auto& s : scherben) {
        const auto [x, y, th] = pose(s, tau, g);
        const float k = std::clamp(1 + s.tiefe * std::min(1.0f, tau) * 0.4f, 0.6f, 1.5f);
        const float al = k * std::cos(th), be = k * std::sin(th);
        const float p0x = float(s.box[0]), p0y = float(s.box[1]);
        const int w = s.box[2] - s.box[0], hb = s.box[3] - s.box[1];
        const float cx = s.mitte[0] - p0x, cy = s.mitte[1] - p0y;
        // Chosen so that the centre lands exactly on (x, y): scale and rotation act about the
        // centre, although the corners below are counted from the box's top left.
        const float Tx = x - s.mitte[0] + p0x + ((1 - al) * cx - be * cy);
        const float Ty = y - s.mitte[1] + p0y + (be * cx + (1 - al) * cy);
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const auto& [qx, qy] : {std::pair{0.0f, 0.0f}, {float(w), 0.0f}, {0.0f, float(hb)}, {float(w), float(hb)}}) {
            const float px = Tx + al * qx + be * qy, py = Ty - be * qx + al * qy;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
        const float X0 = std::max(0.0f, std::floor(x0) - 1), Y0 = std::max(0.0f, std::floor(y0) - 1);
        const float X1 = std::min(float(b), std::ceil(x1) + 2), Y1 = std::min(float(h), std::ceil(y1) + 2);
        if (X0 >= X1 || Y0 >= Y1) continue;
        const float glanz = 110 * std::pow(std::max(0.0f, std::cos(1.7f * th + s.phase)), 12.0f);
        const float det = al * al + be * be;
        r.push_back({al / det, -be / det, be / det, al / det});
        r.push_back({Tx, Ty, std::cos(th) * lx - std::sin(th) * ly, std::sin(th) * lx + std::cos(th) * ly});
        r.push_back({float(s.atlas[0]), float(s.atlas[1]), float(w + 2), float(hb + 2)});
        r.push_back({X0, Y0, X1, Y1});
        r.push_back({glanz, 0, 0, 0});
    }
    return r;
}

std::vector<std::int32_t> kacheln(const std::vector<Vier4>& stuecke, int b, int h) {
    const int kx = std::max(1, (b + kachel - 1) / kachel), ky = std::max(1, (h + kachel - 1) / kachel);
    const std::size_t T = std::size_t(kx) * std::size_t(ky);
    std::vector<std::vector<std::int32_t>> listen(T);
    for (std::size_t k = 0; k + 4 < stuecke.size(); k += 5) {
        const Vier4& box = stuecke[k + 3];
        if (!(box[0] < box[2] && box[1] < box[3])) continue;
        // Box ends are exclusive, hence the -1: a box from 10 to 33 meets tiles 0 to 2, one ending
        // at 16 stays in tile 0.
        const int x0 = std::clamp(int(box[0]) / kachel, 0, kx - 1), x1 = std::clamp((int(box[2]) - 1) / kachel, 0, kx - 1);
        const int y0 = std::clamp(int(box[1]) / kachel, 0, ky - 1), y1 = std::clamp((int(box[3]) - 1) / kachel, 0, ky - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) listen[std::size_t(y) * kx + x].push_back(std::int32_t(k / 5));
    }
    std::vector<std::int32_t> r{kx, ky};
    std::int32_t off = std::int32_t(2 + T + 1);
    for (const auto& l : listen) {
        r.push_back(off);
        off += std::int32_t(l.size());
    }
    r.push_back(off);
    for (const auto& l : listen) r.insert(r.end(), l.begin(), l.end());
    return r;
}

}  // namespace EisZeitplan
