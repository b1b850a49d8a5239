// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded results of one comparison matrix for every order from 2 to 15.
//
// Each order runs its own fixed-size instance of the weight computation, and
// the vectoriser treats each differently (3 lanes, 5 lanes, 15 lanes), so
// the worked examples of orders 3 to 5 alone would not show an instance that
// reorders a sum or fuses a multiply and an add on some build. The values
// were recorded once and must come out to the last bit with every compiler,
// optimisation level and target that builds the engine.
#include "engine/AhpModel.h"
#include "engine/Weighting.h"
#include "tests/engine/TestMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The seed of each order was picked so that a build which fused the
// multiply-adds of the weight or eigenvalue sums (GCC and clang at
// -march=x86-64-v3 with -ffp-contract=fast) gives different bits: a plain
// pattern matrix did not show contraction at all.
using testmatrices::SeededMatrix;

// Same bits, with every not-a-number counted as equal.
bool SameBits(double actual, double expected) {
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::memcmp(&actual, &expected, sizeof actual) == 0;
}

struct Recorded {
    int n;
    std::uint64_t seed;
    int result;
    std::vector<double> weights;
    double lambdaMax, ci, cr;
};

const std::vector<Recorded>& RecordedResults() {
    static const std::vector<Recorded> recorded = {
        {2, 1, AHP_OK, {0x1.999999999999ap-1, 0x1.999999999999ap-3}, 0x1p+1, 0x0p+0, 0x0p+0},
        {3,
         27,
         AHP_OK,
         {0x1.8eaa5f0307764p-2, 0x1.9a30e8e0025d3p-4, 0x1.0564b3627bf93p-1},
         0x1.8a5c893de9411p+1,
         0x1.4b9127bd2822p-5,
         0x1.41f8e4b64a786p-4},
        {4,
         10,
         AHP_INCONSISTENT,
         {0x1.d721f9665ee68p-4, 0x1.606a273d2206ap-2, 0x1.5b328d533e105p-2, 0x1.9d359a2c105fp-3},
         0x1.a24f34a7d0d47p+2,
         0x1.b0d33714d78bdp-1,
         0x1.e4a1dae5c6b8fp-1},
        {5,
         6,
         AHP_INCONSISTENT,
         {0x1.f2bb3ac10b0a3p-6, 0x1.06cf5ff67c3bep-2, 0x1.dc3c060680f7dp-3, 0x1.2cc2a63c14326p-2,
          0x1.7e48863c3cca8p-3},
         0x1.617f955563283p+3,
         0x1.82ff2aaac6506p+0,
         0x1.59ff06ad0d4ffp+0},
        {6,
         14,
         AHP_INCONSISTENT,
         {0x1.9711fcbfc6aa5p-3, 0x1.5c4366ec8c4abp-3, 0x1.73872a8ce35efp-5, 0x1.5947cc62a337dp-3,
          0x1.b7363dc7284a3p-3, 0x1.9f4ac786a8b13p-3},
         0x1.7226ecff6fd99p+3,
         0x1.1d0b14cbe628ep+0,
         0x1.c849cc7661e27p-1},
        {7,
         4,
         AHP_INCONSISTENT,
         {0x1.f455cbd734169p-3, 0x1.7fd68dbcbdbc1p-3, 0x1.02f3fa5be4be8p-3, 0x1.e987a6e07a1fbp-4,
          0x1.d92807a4d6958p-3, 0x1.2c5ee3dcf9532p-5, 0x1.bf70600f5dd23p-5},
         0x1.635ff66dddeeep+3,
         0x1.5e553bcfa527bp-1,
         0x1.0478789a620c6p-1},
        {8,
         4,
         AHP_INCONSISTENT,
         {0x1.d22d7600577f9p-3, 0x1.27533037dbaa4p-3, 0x1.3a01e8e3c7578p-3, 0x1.a1413eb3b1d52p-3,
          0x1.b23f6e03646ddp-5, 0x1.d4fe7da8b842ep-4, 0x1.8e269301a30d1p-5, 0x1.c28dcc6ad6a5ep-5},
         0x1.d235afc4461b3p+3,
         0x1.e07ab652e962bp-1,
         0x1.525da0d909505p-1},
        {9,
         7,
         AHP_INCONSISTENT,
         {0x1.a9fa7ce4caea6p-4, 0x1.e956e95504d2p-4, 0x1.1555d0dbfc69ap-4, 0x1.7444ed66a75dep-4,
          0x1.fc03656e22757p-4, 0x1.e13e6f373324bp-5, 0x1.5e606927eeebcp-3, 0x1.27f9058c9741p-3,
          0x1.e9be6110c41abp-4},
         0x1.6b62e712c1e64p+4,
         0x1.b6c5ce2583cc8p+0,
         0x1.2c334332bf9f2p+0},
        {10,
         31,
         AHP_INCONSISTENT,
         {0x1.f992cc311984bp-4, 0x1.0feacb6cf9e72p-4, 0x1.3ab7482a417e7p-5, 0x1.2c3250a9c8a6ap-3,
          0x1.6d7290acdb94dp-4, 0x1.e41412c1c7616p-4, 0x1.7b78c3561b091p-4, 0x1.0ac22937a62dep-4,
          0x1.d98226e2bbb1dp-4, 0x1.27bf360d0d549p-3},
         0x1.707fffc7ec2d6p+4,
         0x1.72aaaa46f9344p+0,
         0x1.f268aa4dbd606p-1},
        {11,
         1,
         AHP_INCONSISTENT,
         {0x1.bd0018ba481fdp-5, 0x1.16b417aa4fbedp-4, 0x1.65d3869bb6af7p-5, 0x1.495d8431b8811p-4,
          0x1.19a1af926a0cap-3, 0x1.b39d64cfea4eap-4, 0x1.d7c013cde2fb4p-5, 0x1.522e71ae4adb2p-4,
          0x1.2d81862458ad3p-3, 0x1.c40893819e729p-4, 0x1.ca89b524adcb7p-4},
         0x1.9ccc003f126e3p+4,
         0x1.7ae00064ea49ep+0,
         0x1.f3f78e78df3a6p-1},
        {12,
         14,
         AHP_INCONSISTENT,
         {0x1.e4dfaaa7e2f05p-5, 0x1.0e20b2ad767dbp-4, 0x1.4535a444b7eap-4, 0x1.b73d73f1ba013p-4,
          0x1.282e7f4890b71p-4, 0x1.c2e610ce4f577p-5, 0x1.b67e7bc760374p-4, 0x1.02f175250dd5bp-4,
          0x1.b1a6b1a5f7d1p-5, 0x1.89a737d12ba4p-4, 0x1.05ac41015d2d1p-3, 0x1.d217d4851dc85p-4},
         0x1.d17889015b8bcp+4,
         0x1.8dc698bc28111p+0,
         0x1.02364d607711dp+0},
        {13,
         14,
         AHP_INCONSISTENT,
         {0x1.a2c0ed5a82bd6p-5, 0x1.6d57eead90886p-4, 0x1.cb5d64b55ebdp-4, 0x1.0a050d15d5945p-4,
          0x1.0689f7f23bc0ap-4, 0x1.7b810b2ceda36p-4, 0x1.290a252fb43a9p-5, 0x1.fc944b4e23b9bp-5,
          0x1.7265934168d8bp-4, 0x1.e5e4c65e73489p-4, 0x1.74e9ba982887ap-4, 0x1.a7d2d7368cb8fp-4,
          0x1.881008354c207p-6},
         0x1.fdc983a286db6p+4,
         0x1.926204d8b3cf3p+0,
         0x1.02381995765c9p+0},
        {14,
         1,
         AHP_INCONSISTENT,
         {0x1.679a9c30d86a1p-5, 0x1.ff944323d3546p-6, 0x1.13da4e7e902abp-4, 0x1.85bf35edf8e02p-4,
          0x1.83c7287274be9p-5, 0x1.12eef8955f75cp-4, 0x1.501ef2ca73349p-4, 0x1.3c61a30a46ac3p-4,
          0x1.8e8b44617b839p-4, 0x1.159bf926b22fdp-3, 0x1.20edd75809fa2p-4, 0x1.b118efdedf60dp-5,
          0x1.5205ec468a7b9p-4, 0x1.983b0fa3bc585p-5},
         0x1.eb886ea3c2c96p+4,
         0x1.4945747ac85a5p+0,
         0x1.a15a94f81af0ep-1},
        {15,
         5,
         AHP_INCONSISTENT,
         {0x1.424e431dfd3eep-4, 0x1.57c160caa6906p-4, 0x1.90a63480c5f17p-5, 0x1.9eeefb4506febp-5,
          0x1.49a428a1a1e54p-4, 0x1.c3d81d8c95c2ep-5, 0x1.64d707d358f1ep-4, 0x1.d09893f99f4d9p-5,
          0x1.cc1f9882d6cap-5, 0x1.c101df1d6a55ep-5, 0x1.b3c51c3b19182p-5, 0x1.512d733778eebp-4,
          0x1.6511e13a09df9p-4, 0x1.08768f22d204ap-4, 0x1.ec921af4bcd53p-5},
         0x1.3920781a0bdp+5,
         0x1.b96ec9601bp+0,
         0x1.15bc47efab737p+0},
    };
    return recorded;
}

TEST(EngineBits, EveryOrderReproducesItsRecordedResult) {
    for (const Recorded& r : RecordedResults()) {
        SCOPED_TRACE(testing::Message() << "order " << r.n);
        const std::vector<double> a = SeededMatrix(r.n, r.seed);
        std::vector<double> w(static_cast<std::size_t>(r.n), -1.0);
        AhpDetail detail;
        ASSERT_EQ(CAhpModel::ComputeWeightsDetailed(r.n, a.data(), w.data(), &detail), r.result);
        for (int k = 0; k < r.n; ++k)
            EXPECT_PRED2(SameBits, w[static_cast<std::size_t>(k)],
                         r.weights[static_cast<std::size_t>(k)])
                << "weight " << k;
        EXPECT_PRED2(SameBits, detail.lambdaMax, r.lambdaMax);
        EXPECT_PRED2(SameBits, detail.ci, r.ci);
        EXPECT_PRED2(SameBits, detail.cr, r.cr);

        // The short form reports the same ratio and weights.
        std::vector<double> w2(static_cast<std::size_t>(r.n), -1.0);
        double ratio = -1.0;
        ASSERT_EQ(CAhpModel::ComputeWeights(r.n, a.data(), w2.data(), &ratio), r.result);
        EXPECT_EQ(std::memcmp(w.data(), w2.data(), w.size() * sizeof(double)), 0);
        EXPECT_PRED2(SameBits, ratio, r.cr);
    }
}

// The eigenvector and geometric methods with Saaty's table on the same
// matrices: the first and last weight, lambda-max and CR, recorded once.
// The eigenvector's iteration and the geometric means' logarithms are long
// chains of operations, where a reordered or fused step shows.
struct RecordedMethod {
    int n;
    int result;
    double firstWeight, lastWeight, lambdaMax, cr;
};

void ExpectRecorded(WeightMethod method, const std::vector<RecordedMethod>& recorded) {
    for (const RecordedMethod& m : recorded) {
        SCOPED_TRACE(testing::Message() << MethodName(method) << ", order " << m.n);
        std::uint64_t seed = 0;
        for (const Recorded& r : RecordedResults())
            if (r.n == m.n)
                seed = r.seed;
        const std::vector<double> a = SeededMatrix(m.n, seed);
        double w[15];
        AhpDetail detail;
        ASSERT_EQ(ComputeWeightsWith({method, RandomIndexTable::Saaty}, m.n, a.data(), w, &detail),
                  m.result);
        EXPECT_PRED2(SameBits, w[0], m.firstWeight);
        EXPECT_PRED2(SameBits, w[m.n - 1], m.lastWeight);
        EXPECT_PRED2(SameBits, detail.lambdaMax, m.lambdaMax);
        EXPECT_PRED2(SameBits, detail.cr, m.cr);
    }
}

TEST(EngineBits, EigenvectorReproducesItsRecordedResults) {
    ExpectRecorded(WeightMethod::Eigen,
                   {
                       {2, AHP_OK, 0x1.999999999999ap-1, 0x1.999999999999ap-3, 0x1p+1, 0x0p+0},
                       {3, AHP_OK, 0x1.8d421d91c2301p-2, 0x1.0773c51999022p-1, 0x1.8a4743e96a107p+1,
                        0x1.1b8aa0e06514fp-4},
                       {4, AHP_INCONSISTENT, 0x1.92714ad8a05cap-4, 0x1.46c5c40c05b92p-3,
                        0x1.9e72bb28828eep+2, 0x1.d579deb0eb229p-1},
                       {5, AHP_INCONSISTENT, 0x1.984afd6da7d89p-6, 0x1.705871269836ap-3,
                        0x1.60c164d4a3cd8p+3, 0x1.5834c65724813p+0},
                       {6, AHP_INCONSISTENT, 0x1.944c705434f09p-3, 0x1.f983a6e8863fbp-3,
                        0x1.74577a0f67fp+3, 0x1.d165e027c1e73p-1},
                       {7, AHP_INCONSISTENT, 0x1.e5a7f871fbca9p-3, 0x1.dc885c723b9d2p-5,
                        0x1.66e3493d7b46dp+3, 0x1.10802c868c7p-1},
                       {8, AHP_INCONSISTENT, 0x1.e78b7351b3fcap-3, 0x1.e66c087d2e655p-5,
                        0x1.d7baecf286f61p+3, 0x1.5db6ee579d4fap-1},
                       {9, AHP_INCONSISTENT, 0x1.99b4b515344f8p-4, 0x1.ba3cce127b1a9p-4,
                        0x1.67005caafc45ap+4, 0x1.288dbd9c64cap+0},
                       {10, AHP_INCONSISTENT, 0x1.044a85d30da1ap-3, 0x1.346aeac2afd1bp-3,
                        0x1.6ef756aca020dp+4, 0x1.ede105cf182b3p-1},
                       {11, AHP_INCONSISTENT, 0x1.9a48f0b8380e6p-5, 0x1.a1e98a8dbc831p-4,
                        0x1.9bb731ad707a1p+4, 0x1.f3879dd546853p-1},
                       {12, AHP_INCONSISTENT, 0x1.1e15fd459693bp-4, 0x1.c705a48ba1437p-4,
                        0x1.c8cc74e03656ep+4, 0x1.043e8fcca1977p+0},
                       {13, AHP_INCONSISTENT, 0x1.a35841787304dp-5, 0x1.65fbffef7297bp-6,
                        0x1.fa16f3d03b1ecp+4, 0x1.fd8e128d85e17p-1},
                       {14, AHP_INCONSISTENT, 0x1.652580d50b609p-5, 0x1.99c3817084009p-5,
                        0x1.e67c2cbe65b34p+4, 0x1.9b8a1ec46ac58p-1},
                       {15, AHP_INCONSISTENT, 0x1.209e859f47ab1p-4, 0x1.fa0ec067eccc8p-5,
                        0x1.382f004376dfcp+5, 0x1.144653a4605d8p+0},
                   });
}

TEST(EngineBits, GeometricMeansReproduceTheirRecordedResults) {
    ExpectRecorded(WeightMethod::Geometric,
                   {
                       {2, AHP_OK, 0x1.999999999999ap-1, 0x1.999999999999ap-3, 0x1p+1, 0x0p+0},
                       {3, AHP_OK, 0x1.8d421d91c2301p-2, 0x1.0773c51999022p-1, 0x1.8a4743e96a108p+1,
                        0x1.1b8aa0e06516ap-4},
                       {4, AHP_INCONSISTENT, 0x1.b1dd918f8e37p-4, 0x1.8edcc7027476cp-3,
                        0x1.9e4183dee74b4p+2, 0x1.d4e80b7802a61p-1},
                       {5, AHP_INCONSISTENT, 0x1.8c0be59bab512p-5, 0x1.7d9c725e031bap-3,
                        0x1.5015aff10126ep+3, 0x1.3a6fdec0a6a0dp+0},
                       {6, AHP_INCONSISTENT, 0x1.59444f338bbcdp-3, 0x1.f6ad990197f0cp-3,
                        0x1.6e88cd18ea891p+3, 0x1.c2694b17026ap-1},
                       {7, AHP_INCONSISTENT, 0x1.4f1efee8d5071p-2, 0x1.85450fd6e714ap-5,
                        0x1.5dcf7bad1f9fbp+3, 0x1.fc533eb125449p-2},
                       {8, AHP_INCONSISTENT, 0x1.43ee0e56bfffep-2, 0x1.b92a22b9bf902p-5,
                        0x1.c3bf928a53263p+3, 0x1.3d5290b295d5bp-1},
                       {9, AHP_INCONSISTENT, 0x1.bc13db2da7d87p-4, 0x1.f8a578e06d298p-4,
                        0x1.71f465ff20449p+4, 0x1.37a9608c09327p+0},
                       {10, AHP_INCONSISTENT, 0x1.47852dcc75fd6p-3, 0x1.6945c7f842f59p-3,
                        0x1.7151da8c0af4cp+4, 0x1.f37ecab513d83p-1},
                       {11, AHP_INCONSISTENT, 0x1.3e6023b2393dcp-5, 0x1.b04d67a0f5f2p-4,
                        0x1.a1282dcf53ed3p+4, 0x1.ff0fa33321c07p-1},
                       {12, AHP_INCONSISTENT, 0x1.b59be52130d89p-5, 0x1.601511b4db0a8p-3,
                        0x1.c06bebf105a83p+4, 0x1.f805d24874ca5p-1},
                       {13, AHP_INCONSISTENT, 0x1.951c8f8a08029p-5, 0x1.d6ed34768df1fp-6,
                        0x1.f63074b9a0e36p+4, 0x1.f6e33daf1766p-1},
                       {14, AHP_INCONSISTENT, 0x1.1232a248829cep-5, 0x1.6d1e2b957a95cp-5,
                        0x1.e1f8b45ed5f27p+4, 0x1.94768185831d8p-1},
                       {15, AHP_INCONSISTENT, 0x1.2b1a234422b14p-4, 0x1.5d92ef64dc45p-4,
                        0x1.36891d242f49bp+5, 0x1.11e7d716ce71cp+0},
                   });
}

} // namespace
