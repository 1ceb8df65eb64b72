#pragma once
// The shape-shifter's state of one scene: the person of the frozen scene
// turns into liquid chrome, a three-second countdown over the live picture
// asks for a new pose, the live frame becomes the second pose, and 6000
// points of the first pose are matched to 6000 of the second (sliced
// optimal transport). Then the chrome figure flows between the poses in a
// 16 s loop for as long as the effect runs.
//
// Morph time g (seconds, 0 ... 6.5): 0 the frozen photo, 1.5 chrome in the
// first pose, 5 chrome in the second pose, 6.5 the photo of the second pose.
//
// Point records (GPU buffer format of the morph kernels): `p0` and `p1` hold
// n records of four floats, index i of both the same point, in pixels of the
// working picture: p0 = (x, y in the first pose, x, y in the second pose),
// p1 = (start delay, wobble phase x, wobble phase y, wobble amplitude).
//
// Threads: the object lives on the render thread and holds its GL objects
// there. The analysis of the second pose runs on the queue "vw-analyse" and
// reaches the state only through `Postfach`, which it holds strongly and
// which owns no GL object (a late job may outlive the state; GL objects must
// die on the context's thread). `Postfach::sperre` is held only while the
// mailbox is set or taken.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BGRABild.h"
#include "Puffer.h"
#include "Sperre.h"
#include "Textur.h"
#include "VwCV.h"
#include "VwDienste.h"
#include "VwVorbereiten.h"

class VwFormwandlerZustand {
public:
    enum class Phase { metall, countdown, analyse, schleife };

    using Punkte = std::vector<std::array<float, 4>>;

    // The second pose as the analysis delivers it.
    struct Ergebnis {
        VwVorbereitung vorbereitung;
        Punkte p0, p1;
        float sag = 0.0f;
    };

    // The point lists of one matching (or of the static form).
    struct Zuordnung {
        Punkte p0, p1;
        float sag = 0.0f;
    };

    // The mailbox shared with the analysis job. Absent: nothing delivered;
    // present and null: nobody in the new pose; else the second pose.
    struct Postfach {
        Sperre sperre;
        std::optional<std::shared_ptr<const Ergebnis>> ergebnis;
    };

    // Where the countdown caption goes on an output of width w for a working
    // picture of bi x hi: scale sc = max(bi / 520, 0.5) x 1.4, a = w / bi
    // output pixels per working pixel, font size 30 sc a, outline width
    // 0.4 x 6 sc / 1.4 x a, baseline (22 sc + trunc(0.15 hi)) a below the top.
    struct Beschriftung {
        double sc = 0.0;
        double a = 0.0;
        double groesse = 0.0;
        double linie = 0.0;
        double grundlinie = 0.0;
    };

    Phase phase = Phase::metall;
    double countdownAb = 0.0;
    double versatz = 0.0;
    Puffer p0, p1;
    int n = 0;
    float sag = 0.0f;
    // Empty until the second pose exists: the scene's own textures serve.
    std::shared_ptr<Textur> zweitSzene;
    Textur zweitMaske, zweitTiefe;
    std::shared_ptr<Postfach> post = std::make_shared<Postfach>();
    Textur text;
    int textZahl = -1;
    std::vector<Puffer> puffer;  // accumulators AX, AY, BX, BY, W
    Textur t1, t2, b1, w2, w1, zw, s3, s3zw;
    std::shared_ptr<Textur> liveIntern;
    Puffer kopf;
    long long festAnzahl = -1;

    // ---- Pure parts ----
    // Every k-th person pixel in row order as a point that does not move
    // (k = count / 6000 from 6000 pixels on, else 1).
    static Zuordnung statisch(const std::vector<std::uint8_t>& maske, int b, int h);
    // Sliced optimal transport of 6000 jittered samples of `erst` onto 6000 of
    // `zweit` over 60 random directions, with start delays from the height in
    // the box `rahmen`, wobble phases and amplitudes, and the sag of the
    // paths. Fixed seed: the same masks give the same lists. Empty lists and
    // no sag when either mask holds no person pixel.
    static Zuordnung zuordnen(const std::vector<std::uint8_t>& erst, const std::vector<std::uint8_t>& zweit, int b, int h,
                              const VwCV::Kasten& rahmen);
    // The morph time of the loop at r = t - versatz (period 16 s).
    static double schleifenG(double r);
    // Pose blend s, photo to chrome, second photo over the chrome, and the
    // fade from the frozen scene, all from the morph time g.
    static std::array<float, 4> gewichte(double g);
    // The analysis of the second pose: the person in `rgb`, its masks and
    // relief, and the matching against the first pose's `fest` and `rahmen`.
    // Null when nobody is there (or the analysis fails).
    static std::shared_ptr<const Ergebnis> analysieren(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                       const std::vector<std::uint8_t>& fest, const VwCV::Kasten& rahmen,
                                                       const VwDienste::Portrait& portrait);
    static Beschriftung beschriftungLage(int w, int bi, int hi);
    // "Neue Pose! " and N.
    static std::string beschriftungText(int zahl);
    // The caption picture of w x h for the number N (premultiplied, white on a
    // black outline, centred); none when it cannot be drawn.
    static std::optional<BGRABild> beschriftung(int w, int h, int bi, int hi, int zahl);
};
