// 4x4 product and inverse of both matrix families and the spline's evaluation and resampling, each
// beside glm on the same inputs. Run from a Release build.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/spline.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "math/Matrix4.h"
#include "math/TMat4.h"
#include "math/TSpline.h"
#include "platform/Random.h"

namespace {

constexpr int kBatch = 1024;  // matrices cycled through, so no result is a constant

float Unit(oxu::RandomGenerator& g) { return static_cast<float>(g.Next()) / 32767.0f * 2.0f - 1.0f; }

// Well-conditioned general matrices (diagonally dominant, projective bottom row), as 16 floats each.
const std::vector<float>& GeneralMatrices() {
    static const std::vector<float> data = [] {
        oxu::RandomGenerator g;
        g.Seed(7);
        std::vector<float> out(16 * kBatch);
        for (int k = 0; k < kBatch; ++k) {
            for (int i = 0; i < 16; ++i) out[16 * k + i] = Unit(g) + ((i % 5 == 0) ? 4.0f : 0.0f);
        }
        return out;
    }();
    return data;
}

// Rigid-plus-scale transforms in column order (row 3 exactly 0, 0, 0, 1), for the affine paths.
const std::vector<float>& AffineMatrices() {
    static const std::vector<float> data = [] {
        oxu::RandomGenerator g;
        g.Seed(11);
        std::vector<float> out(16 * kBatch);
        for (int k = 0; k < kBatch; ++k) {
            Matrix4 m;
            m.RotateWorld(Unit(g) * 180.0f, Unit(g), Unit(g), Unit(g) + 2.0f);
            m.ScaleWorld(1.5f + Unit(g));
            m.TranslateWorld(Unit(g) * 10, Unit(g) * 10, Unit(g) * 10);
            std::memcpy(&out[16 * k], m.m, sizeof m.m);
        }
        return out;
    }();
    return data;
}

template <typename M>
std::vector<M> Load(const std::vector<float>& data) {
    std::vector<M> out(kBatch);
    for (int k = 0; k < kBatch; ++k) std::memcpy(static_cast<void*>(&out[k]), &data[16 * k], 16 * sizeof(float));
    return out;
}

// Each iteration runs the operation over the whole batch into an output array, so the loop overhead
// and the timer's resolution stay small beside the work; the per-operation time is 1 / items_per_second.
template <typename In, typename Out, typename Op>
void RunBatch(benchmark::State& state, const std::vector<In>& in, Op op) {
    std::vector<Out> out(kBatch);
    for (auto _ : state) {
        for (int k = 0; k < kBatch; ++k) op(in, k, out[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

constexpr int Next(int k) { return (k + 1) & (kBatch - 1); }

void BM_TMat4_Product(benchmark::State& state) {
    RunBatch<TMat4, TMat4>(state, Load<TMat4>(GeneralMatrices()),
                           [](const std::vector<TMat4>& m, int k, TMat4& r) { r = m[k] * m[Next(k)]; });
}

void BM_Matrix4_Product(benchmark::State& state) {
    RunBatch<Matrix4, Matrix4>(state, Load<Matrix4>(GeneralMatrices()),
                               [](const std::vector<Matrix4>& m, int k, Matrix4& r) { r = m[k] * m[Next(k)]; });
}

void BM_glm_Product(benchmark::State& state) {
    RunBatch<glm::mat4, glm::mat4>(state, Load<glm::mat4>(GeneralMatrices()),
                                   [](const std::vector<glm::mat4>& m, int k, glm::mat4& r) { r = m[k] * m[Next(k)]; });
}

void BM_TMat4_Invert(benchmark::State& state) {
    RunBatch<TMat4, TMat4>(state, Load<TMat4>(GeneralMatrices()),
                           [](const std::vector<TMat4>& m, int k, TMat4& r) { m[k].Invert(r); });
}

void BM_Matrix4_InvertGeneral(benchmark::State& state) {
    // Projective row 3: Invert takes the general path.
    RunBatch<Matrix4, Matrix4>(state, Load<Matrix4>(GeneralMatrices()), [](const std::vector<Matrix4>& m, int k, Matrix4& r) {
        r = m[k];
        r.Invert();
    });
}

void BM_glm_Inverse(benchmark::State& state) {
    RunBatch<glm::mat4, glm::mat4>(state, Load<glm::mat4>(GeneralMatrices()),
                                   [](const std::vector<glm::mat4>& m, int k, glm::mat4& r) { r = glm::inverse(m[k]); });
}

void BM_Matrix4_InvertAffine(benchmark::State& state) {
    // Row 3 is (0, 0, 0, 1): Invert takes the affine path.
    RunBatch<Matrix4, Matrix4>(state, Load<Matrix4>(AffineMatrices()), [](const std::vector<Matrix4>& m, int k, Matrix4& r) {
        r = m[k];
        r.Invert();
    });
}

void BM_glm_AffineInverse(benchmark::State& state) {
    RunBatch<glm::mat4, glm::mat4>(state, Load<glm::mat4>(AffineMatrices()), [](const std::vector<glm::mat4>& m, int k,
                                                                                  glm::mat4& r) { r = glm::affineInverse(m[k]); });
}

// A closed curve of the camera path's size, and the same points for glm.
constexpr int kCurvePoints = 1000;

TSpline MakeCurve() {
    oxu::RandomGenerator g;
    g.Seed(3);
    TSpline s;
    for (int k = 0; k < kCurvePoints; ++k) {
        const float a = static_cast<float>(k) * 6.2831855f / kCurvePoints;
        s.AddPoint(TVector(std::cos(a) * 50 + Unit(g), Unit(g) * 5, std::sin(a) * 50 + Unit(g)));
    }
    return s;
}

std::vector<glm::vec3> GlmPoints(const TSpline& s) {
    std::vector<glm::vec3> out;
    for (const TVector& p : s.points) out.emplace_back(p.x, p.y, p.z);
    return out;
}

// Parameters spread over the interior of the curve (where both evaluate the same segment rule).
std::vector<float> Parameters() {
    oxu::RandomGenerator g;
    g.Seed(5);
    std::vector<float> t(kBatch);
    for (float& v : t) v = 3.0f + (Unit(g) * 0.5f + 0.5f) * (kCurvePoints - 6);
    return t;
}

glm::vec3 GlmEvaluateClosed(const std::vector<glm::vec3>& p, float t) {
    const int n = static_cast<int>(p.size());
    const int i = static_cast<int>(t);
    const float f = t - static_cast<float>(i);
    return glm::catmullRom(p[(i - 1 + n) % n], p[i % n], p[(i + 1) % n], p[(i + 2) % n], f);
}

void BM_TSpline_Evaluate(benchmark::State& state) {
    const TSpline s = MakeCurve();
    RunBatch<float, TVector>(state, Parameters(),
                             [&s](const std::vector<float>& t, int k, TVector& out) { s.Evaluate(t[k], &out); });
}

void BM_glm_CatmullRom(benchmark::State& state) {
    const auto p = GlmPoints(MakeCurve());
    RunBatch<float, glm::vec3>(state, Parameters(), [&p](const std::vector<float>& t, int k, glm::vec3& out) {
        out = GlmEvaluateClosed(p, t[k]);
    });
}

// Resampling to the same number of points with 3 steps per segment, as the camera path does.
void BM_TSpline_Resample(benchmark::State& state) {
    const TSpline source = MakeCurve();
    for (auto _ : state) {
        TSpline s(source);
        s.Resample(kCurvePoints, 3);
        benchmark::DoNotOptimize(s.points.data());
    }
    state.SetItemsProcessed(state.iterations() * kCurvePoints);
}

// The same arc-length resampling written with glm's vectors and Catmull-Rom, for comparison.
void BM_glm_Resample(benchmark::State& state) {
    const auto source = GlmPoints(MakeCurve());
    constexpr int kSub = 3;
    for (auto _ : state) {
        const int n = static_cast<int>(source.size());
        std::vector<float> table(kSub * n + 1, 0.0f);
        float total = 0.0f;
        for (int i = 0; i < kSub * n; ++i) {
            const glm::vec3 a = GlmEvaluateClosed(source, static_cast<float>(i) / kSub);
            const glm::vec3 b = GlmEvaluateClosed(source, static_cast<float>(i + 1) / kSub);
            total += glm::length(a - b);
            table[i + 1] = total;
        }
        std::vector<glm::vec3> out;
        out.reserve(n);
        int k = 0;
        for (int j = 0; j < n; ++j) {
            const float c = (static_cast<float>(j) / n) * total;
            while (k < kSub * n - 1 && !(table[k] <= c && table[k + 1] >= c)) ++k;
            const float u = (c - table[k]) / std::max(0.001f, table[k + 1] - table[k]);
            out.push_back(GlmEvaluateClosed(source, (static_cast<float>(k) + u) / kSub));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCurvePoints);
}

}  // namespace

BENCHMARK(BM_TMat4_Product);
BENCHMARK(BM_Matrix4_Product);
BENCHMARK(BM_glm_Product);
BENCHMARK(BM_TMat4_Invert);
BENCHMARK(BM_Matrix4_InvertGeneral);
BENCHMARK(BM_glm_Inverse);
BENCHMARK(BM_Matrix4_InvertAffine);
BENCHMARK(BM_glm_AffineInverse);
BENCHMARK(BM_TSpline_Evaluate);
BENCHMARK(BM_glm_CatmullRom);
BENCHMARK(BM_TSpline_Resample);
BENCHMARK(BM_glm_Resample);

BENCHMARK_MAIN();
